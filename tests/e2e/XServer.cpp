/*
 * Starts a private Xvfb, then speaks Xlib to it for the tests: finds windows, reads their geometry
 * and properties, sends them requests and captures the screen. A TXvfb comes first, since the
 * display name it learns from the server is what a TXConnection opens. The connection replaces
 * Xlib's error handler for the whole process, so a request about a vanished window shows up as a
 * failed call or an empty result, not as the end of the test run. Captures go from CaptureClient
 * through TakePicture, which splits each pixel with Channel.
 */
#include "XServer.h"

#include "XImagePicture.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <bit>
#include <stdexcept>

// Returns only once the server has reported its display number, so DisplayName can be used at
// once; throws if it cannot be started or stays silent for 30 s.
TXvfb::TXvfb(const std::string& Executable, const std::string& LogPath, const std::string& Screen) {
  int Pipe[2];
  // Close-on-exec keeps other programs started meanwhile from holding the write end open, which
  // would hide the server's death from the loop below.
  if (pipe2(Pipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe2 failed");
  TSpawnOptions Options;
  // -displayfd: the server takes the first free display number and writes it to us.
  Options.Argv = {Executable,  "-displayfd", std::to_string(Pipe[1]),
                  "-screen",   "0",          Screen,
                  "-nolisten", "tcp",        "-noreset"};
  Options.StdoutPath = LogPath;
  Options.StderrPath = LogPath;
  Options.InheritedFd = Pipe[1];
  try {
    FServer = std::make_unique<TProcess>(Options);
  } catch (...) {
    close(Pipe[0]);
    close(Pipe[1]);
    throw;
  }
  // With our copy of the write end gone, read gives 0 as soon as the server exits; otherwise a
  // failed start would take the whole 30 s to notice.
  close(Pipe[1]);

  std::string Number;
  pollfd Ready{Pipe[0], POLLIN, 0};
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The number may come in pieces, so only the newline marks it complete: "99\n" becomes ":99".
  // Time-out, error and end of file all just leave the loop, and the same test after it tells
  // success from failure.
  while (Number.empty() || Number.back() != '\n') {
    const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(
        Deadline - std::chrono::steady_clock::now());
    char Buffer[32];
    ssize_t Count = 0;
    if (Left.count() <= 0 || poll(&Ready, 1, static_cast<int>(Left.count())) <= 0 ||
        (Count = read(Pipe[0], Buffer, sizeof Buffer)) <= 0)
      break;
    Number.append(Buffer, static_cast<size_t>(Count));
  }
  close(Pipe[0]);
  if (Number.empty() || Number.back() != '\n') {
    // A constructor that throws never gets its destructor run, so the server is stopped here.
    FServer->Stop(std::chrono::seconds(2));
    throw std::runtime_error("Xvfb gave no display number; its log:\n" + ReadFile(LogPath));
  }
  Number.pop_back();
  FDisplayName = ":" + Number;
}

// Any TXConnection to this server should be gone by now: Xlib ends the process when a connection
// breaks, and IgnoreError does not cover that.
TXvfb::~TXvfb() {
  FServer->Stop(std::chrono::seconds(5));
}

namespace {

int IgnoreError(::Display*, XErrorEvent*) {
  return 0;
}

// Prefers the UTF-8 title and falls back to WM_NAME. A property that is missing or of another type
// yields no items, hence an empty title, and the next one is tried.
std::string WindowTitle(::Display* Display, ::Window Window) {
  const Atom NetWmName = XInternAtom(Display, "_NET_WM_NAME", False);
  const Atom Utf8 = XInternAtom(Display, "UTF8_STRING", False);
  for (const Atom Property : {NetWmName, static_cast<Atom>(XA_WM_NAME)}) {
    Atom Type = None;
    int Format = 0;
    unsigned long Count = 0, After = 0;
    unsigned char* Data = nullptr;
    if (XGetWindowProperty(Display, Window, Property, 0, 1024, False,
                           Property == NetWmName ? Utf8 : AnyPropertyType, &Type, &Format, &Count,
                           &After, &Data) == Success &&
        Data != nullptr) {
      std::string Title(reinterpret_cast<char*>(Data), Count);
      XFree(Data);
      if (Format == 8 && !Title.empty())
        return Title;
    }
  }
  return {};
}

// Scales the channel under Mask to 8 bits.
uint32_t Channel(unsigned long Pixel, unsigned long Mask) {
  // Mask must be one unbroken, non-empty run of bits. For 0xF800 the shift is 11 and the width 5,
  // so a value of 16 becomes 16 * 255 / 31 = 131, and 31 becomes 255.
  const int Shift = std::countr_zero(Mask);
  const int Bits = std::popcount(Mask);
  const unsigned long Value = (Pixel & Mask) >> Shift;
  return Bits == 8 ? static_cast<uint32_t>(Value)
                   : static_cast<uint32_t>(Value * 255 / ((1UL << Bits) - 1));
}

}  // namespace

TXConnection::TXConnection(const std::string& DisplayName) {
  FDisplay = XOpenDisplay(DisplayName.c_str());
  if (FDisplay == nullptr)
    throw std::runtime_error("cannot open display " + DisplayName);
  XSetErrorHandler(IgnoreError);
  FRoot = DefaultRootWindow(FDisplay);
}

TXConnection::~TXConnection() {
  XCloseDisplay(FDisplay);
}

// Empty if the screen suits TakePicture, which takes the bits under each mask as the colour's
// intensity, as TrueColor defines them.
std::string TXConnection::VisualProblem() const {
  const Visual* Default = DefaultVisual(FDisplay, DefaultScreen(FDisplay));
  if (Default->c_class != TrueColor)
    return "the default visual is not TrueColor";
  if (DefaultDepth(FDisplay, DefaultScreen(FDisplay)) != 24)
    return "the default depth is not 24";
  return {};
}

// Looks only at direct children of the root, so a window that a window manager has put inside a
// frame is not found.
std::optional<TWindowId> TXConnection::FindTopLevel(const std::string& Title) {
  ::Window RootReturn = 0, Parent = 0;
  ::Window* Children = nullptr;
  unsigned Count = 0;
  if (XQueryTree(FDisplay, FRoot, &RootReturn, &Parent, &Children, &Count) == 0)
    return std::nullopt;
  std::optional<TWindowId> Found;
  for (unsigned Index = 0; Index < Count && !Found; ++Index)
    if (WindowTitle(FDisplay, Children[Index]) == Title && IsMapped(Children[Index]))
      Found = Children[Index];
  if (Children != nullptr)
    XFree(Children);
  return Found;
}

// The inside corner in root coordinates, however deeply the window is nested; a frame is not
// included.
TPoint TXConnection::ClientOrigin(TWindowId Window) {
  int X = 0, Y = 0;
  ::Window Child = 0;
  XTranslateCoordinates(FDisplay, Window, FRoot, 0, 0, &X, &Y, &Child);
  return {X, Y};
}

TPoint TXConnection::ClientSize(TWindowId Window) {
  XWindowAttributes Attributes{};
  if (XGetWindowAttributes(FDisplay, Window, &Attributes) == 0)
    return {};
  return {Attributes.width, Attributes.height};
}

bool TXConnection::IsMapped(TWindowId Window) {
  XWindowAttributes Attributes{};
  // IsViewable also requires every ancestor to be mapped, not just the window itself.
  return XGetWindowAttributes(FDisplay, Window, &Attributes) != 0 &&
         Attributes.map_state == IsViewable;
}

bool TXConnection::HasProtocol(TWindowId Window, const char* Protocol) {
  const Atom Wanted = XInternAtom(FDisplay, Protocol, False);
  Atom* Protocols = nullptr;
  int Count = 0;
  bool Found = false;
  if (XGetWMProtocols(FDisplay, Window, &Protocols, &Count) != 0) {
    for (int Index = 0; Index < Count; ++Index)
      Found = Found || Protocols[Index] == Wanted;
    XFree(Protocols);
  }
  return Found;
}

void TXConnection::DestroyWindow(TWindowId Window) {
  XDestroyWindow(FDisplay, Window);
  // Xlib buffers requests; without this the destruction could stay unsent while the caller waits
  // for its effect.
  XSync(FDisplay, False);
}

std::optional<std::array<long, 4>> TXConnection::FrameExtents(TWindowId Window) {
  const Atom Extents = XInternAtom(FDisplay, "_NET_FRAME_EXTENTS", False);
  Atom Type = None;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  std::optional<std::array<long, 4>> Result;
  if (XGetWindowProperty(FDisplay, Window, Extents, 0, 4, False, XA_CARDINAL, &Type, &Format,
                         &Count, &After, &Data) == Success &&
      Data != nullptr && Format == 32 && Count == 4) {
    // Xlib hands out format 32 items as longs, even where a long has 64 bits.
    const auto* Values = reinterpret_cast<const long*>(Data);
    Result = std::array<long, 4>{Values[0], Values[1], Values[2], Values[3]};
  }
  if (Data != nullptr)
    XFree(Data);
  return Result;
}

TWindowId TXConnection::MapBottomPanel(int Height) {
  const int Width = DisplayWidth(FDisplay, DefaultScreen(FDisplay));
  const int ScreenHeight = DisplayHeight(FDisplay, DefaultScreen(FDisplay));
  // With a height of 100 on 1024 x 768 the panel covers y 668 to 767, and its strut reserves 100
  // at the bottom from x 0 to 1023.
  const Window Panel =
      XCreateSimpleWindow(FDisplay, FRoot, 0, ScreenHeight - Height, static_cast<unsigned>(Width),
                          static_cast<unsigned>(Height), 0, 0, 0x303030);
  const Atom Dock = XInternAtom(FDisplay, "_NET_WM_WINDOW_TYPE_DOCK", False);
  XChangeProperty(FDisplay, Panel, XInternAtom(FDisplay, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&Dock), 1);
  // Left, right, top, bottom; then the start and end of each edge's part.
  const long Strut[12] = {0, 0, 0, Height, 0, 0, 0, 0, 0, 0, 0, Width - 1};
  XChangeProperty(FDisplay, Panel, XInternAtom(FDisplay, "_NET_WM_STRUT_PARTIAL", False),
                  XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(Strut),
                  12);
  XChangeProperty(FDisplay, Panel, XInternAtom(FDisplay, "_NET_WM_STRUT", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(Strut), 4);
  // Mapped only after type and struts are set, so that a window manager finds them when it takes
  // the window in.
  XMapWindow(FDisplay, Panel);
  XSync(FDisplay, False);
  return Panel;
}

// The property holds four numbers per desktop; this reads the first desktop's. Nothing until a
// window manager has set it.
std::optional<TRect> TXConnection::WorkArea() {
  const Atom Area = XInternAtom(FDisplay, "_NET_WORKAREA", False);
  Atom Type = None;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  std::optional<TRect> Result;
  if (XGetWindowProperty(FDisplay, FRoot, Area, 0, 4, False, XA_CARDINAL, &Type, &Format, &Count,
                         &After, &Data) == Success &&
      Data != nullptr && Format == 32 && Count == 4) {
    const auto* Values = reinterpret_cast<const long*>(Data);
    Result = TRect{static_cast<int>(Values[0]), static_cast<int>(Values[1]),
                   static_cast<int>(Values[2]), static_cast<int>(Values[3])};
  }
  if (Data != nullptr)
    XFree(Data);
  return Result;
}

bool TXConnection::HasWindowManager() {
  const Atom Check = XInternAtom(FDisplay, "_NET_SUPPORTING_WM_CHECK", False);
  Atom Type = None;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  const bool Found = XGetWindowProperty(FDisplay, FRoot, Check, 0, 1, False, XA_WINDOW, &Type,
                                        &Format, &Count, &After, &Data) == Success &&
                     Count == 1;
  if (Data != nullptr)
    XFree(Data);
  return Found;
}

// Only asks: the program receives the message and closes the window itself, unlike with
// DestroyWindow.
void TXConnection::SendDeleteWindow(TWindowId Window) {
  XEvent Event{};
  Event.xclient.type = ClientMessage;
  Event.xclient.window = Window;
  Event.xclient.message_type = XInternAtom(FDisplay, "WM_PROTOCOLS", False);
  Event.xclient.format = 32;
  Event.xclient.data.l[0] = static_cast<long>(XInternAtom(FDisplay, "WM_DELETE_WINDOW", False));
  Event.xclient.data.l[1] = CurrentTime;
  XSendEvent(FDisplay, Window, False, NoEventMask, &Event);
  XSync(FDisplay, False);
}

TPoint TXConnection::Pointer() {
  ::Window RootReturn = 0, Child = 0;
  int RootX = 0, RootY = 0, WindowX = 0, WindowY = 0;
  unsigned Buttons = 0;
  XQueryPointer(FDisplay, FRoot, &RootReturn, &Child, &RootX, &RootY, &WindowX, &WindowY, &Buttons);
  return {RootX, RootY};
}

std::string TXConnection::DescribeInputFocus(TWindowId Window) {
  ::Window Focus = 0;
  int RevertTo = 0;
  XGetInputFocus(FDisplay, &Focus, &RevertTo);
  // PointerRoot and None are special values, not window ids, so they are told apart before the
  // number is printed.
  if (Focus == Window)
    return "the window";
  if (Focus == PointerRoot)
    return "PointerRoot (the window under the pointer)";
  if (Focus == None)
    return "None";
  return "window " + std::to_string(Focus);
}

TPicture TXConnection::CaptureClient(TWindowId Window, const TRect& Area) {
  // Area is relative to the client area and must lie wholly on the screen; otherwise XGetImage
  // fails and the picture comes back empty.
  const TPoint Origin = ClientOrigin(Window);
  // From the root window: what the screen shows there, whatever window it belongs to.
  XImage* Image = XGetImage(FDisplay, FRoot, Origin.X + Area.Left, Origin.Y + Area.Top,
                            static_cast<unsigned>(Area.Width), static_cast<unsigned>(Area.Height),
                            AllPlanes, ZPixmap);
  return TakePicture(FDisplay, Image, Area.Width, Area.Height);
}

TPicture TakePicture(::Display* Display, XImage* Image, int Width, int Height) {
  if (Image == nullptr)
    return {};
  const Visual* Default = DefaultVisual(Display, DefaultScreen(Display));
  TPicture Result{Width, Height, {}};
  Result.Pixels.reserve(static_cast<size_t>(Width) * Height);
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) {
      const unsigned long Pixel = XGetPixel(Image, X, Y);
      // Red goes into the lowest byte: red 0x12, green 0x34 and blue 0x56 give 0x563412.
      Result.Pixels.push_back(Channel(Pixel, Default->red_mask) |
                              Channel(Pixel, Default->green_mask) << 8 |
                              Channel(Pixel, Default->blue_mask) << 16);
    }
  XDestroyImage(Image);
  return Result;
}

// Any failure to connect counts as absent, a refused connection included.
bool DisplayIsAbsent(const std::string& Name) {
  ::Display* Display = XOpenDisplay(Name.c_str());
  if (Display == nullptr)
    return true;
  XCloseDisplay(Display);
  return false;
}
