// The Win32 back end: the drawing area. It keeps its picture in a 32-bit DIB section, shows
// what is drawn while the drawing goes on, and repaints from the DIB on every WM_PAINT. On a
// screen of another DPI than 96 its window is larger or smaller than the picture: it shows the
// picture scaled by nearest neighbour, each picture pixel a solid block of screen pixels.
#include <algorithm>
#include <vector>

#include "AccessibleText.h"
#include "PaintBox.h"
#include "Win32Peers.h"

namespace {

// A 32-bit top-down DIB section selected into a memory DC of its own.
class TDib {
 public:
  TDib() = default;
  TDib(const TDib&) = delete;
  TDib& operator=(const TDib&) = delete;
  ~TDib() { Release(); }

  bool Make(int Width, int Height) {
    Release();
    BITMAPINFO Info{};
    Info.bmiHeader.biSize = sizeof Info.bmiHeader;
    Info.bmiHeader.biWidth = Width;
    // Negative: top-down, so row y starts at y * width.
    Info.bmiHeader.biHeight = -Height;
    Info.bmiHeader.biPlanes = 1;
    Info.bmiHeader.biBitCount = 32;
    Info.bmiHeader.biCompression = BI_RGB;
    void* Bits = nullptr;
    FBitmap = CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
    FDC = CreateCompatibleDC(nullptr);
    if (FBitmap == nullptr || FDC == nullptr) {
      Release();
      return false;
    }
    FPixels = static_cast<std::uint32_t*>(Bits);
    FOldBitmap = SelectObject(FDC, FBitmap);
    FWidth = Width;
    FHeight = Height;
    return true;
  }

  void Release() {
    if (FDC != nullptr) {
      if (FOldBitmap != nullptr)
        SelectObject(FDC, FOldBitmap);
      DeleteDC(FDC);
    }
    if (FBitmap != nullptr)
      DeleteObject(FBitmap);
    FDC = nullptr;
    FBitmap = nullptr;
    FOldBitmap = nullptr;
    FPixels = nullptr;
    FWidth = FHeight = 0;
  }

  HDC DC() const { return FDC; }
  std::uint32_t* Pixels() const { return FPixels; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }

 private:
  HBITMAP FBitmap = nullptr;
  HDC FDC = nullptr;
  HGDIOBJ FOldBitmap = nullptr;
  std::uint32_t* FPixels = nullptr;
  int FWidth = 0;
  int FHeight = 0;
};

class TWin32PaintBoxPeer : public Backend::TPaintBoxPeer {
 public:
  TWin32PaintBoxPeer(TPaintBox& PaintBox, TWin32FormHolder& Form)
      : FForm(Form), FWidth(PaintBox.Width), FHeight(PaintBox.Height) {
    if (!FPicture.Make(FWidth, FHeight))
      throw Exception("cannot make the picture of " + PaintBox.Name + ": " +
                      Win32::LastErrorText());
    FPixels = FPicture.Pixels();

    FHandle = CreateWindowExW(0, Win32::PaintBoxClassName, L"", WS_CHILD | WS_VISIBLE,
                              PaintBox.Left, PaintBox.Top, FWidth, FHeight, Form.Handle(), nullptr,
                              Win32::Instance(), this);
    if (FHandle == nullptr)
      throw Exception("cannot create the drawing area " + PaintBox.Name + ": " +
                      Win32::LastErrorText());
    Form.AddChild(FHandle, {PaintBox.Left, PaintBox.Top, FWidth, FHeight}, false);
    SetName();
  }

  ~TWin32PaintBoxPeer() override {
    FForm.RemoveChild(FHandle);
    SetWindowLongPtrW(FHandle, GWLP_USERDATA, 0);
    DestroyWindow(FHandle);
  }

  // A 32-bit BI_RGB pixel is 0x00RRGGBB; its top byte is not used.
  TPixelMap PixelMap() override { return {FPixels, FWidth, FHeight, FWidth, 0}; }

  void Fill(TColor Color) override {
    std::fill_n(FPixels, FWidth * FHeight, PixelOf(Color, 0));
    PixelsChanged();
  }

  TColor GetPixel(int X, int Y) const override {
    if (!FHasPicture)
      return clNone;
    return ColorOfPixel(FPixels[Y * FWidth + X]);
  }

  LRESULT WindowProc(UINT Message, WPARAM WParam, LPARAM LParam) {
    switch (Message) {
      case WM_ERASEBKGND:
        // Until the first drawing the class's brush paints the form's colour here.
        if (!FHasPicture)
          break;
        return 1;
      case WM_GETOBJECT:
        if (const auto Answer = Win32::AnswerImageObject(FHandle, WParam, LParam))
          return *Answer;
        break;
      case WM_PAINT: {
        PAINTSTRUCT Paint;
        const HDC Target = BeginPaint(FHandle, &Paint);
        if (FHasPicture)
          PaintPicture(Target, Paint.rcPaint);
        EndPaint(FHandle, &Paint);
        return 0;
      }
    }
    return DefWindowProcW(FHandle, Message, WParam, LParam);
  }

  HWND Handle() const { return FHandle; }

 protected:
  void SchedulePaint() override {
    if (!FHasPicture) {
      FHasPicture = true;
      SetName();
      NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, FHandle, OBJID_CLIENT, CHILDID_SELF);
    }
    FScaledIsStale = true;
    InvalidateRect(FHandle, nullptr, FALSE);
  }
  // WM_PAINT is sent to this window alone, and no message is taken from the queue.
  void PaintNow() override {
    FScaledIsStale = true;
    UpdateWindow(FHandle);
    GdiFlush();
  }

 private:
  // What screen readers call the area: its window's text, never drawn.
  void SetName() {
    SetWindowTextW(FHandle, Win32::Widen(AccessibleText::PictureName(FHasPicture)).c_str());
  }

  void PaintPicture(HDC Target, const RECT& R) {
    RECT Client;
    GetClientRect(FHandle, &Client);
    const int Width = Client.right;
    const int Height = Client.bottom;
    if (Width == FWidth && Height == FHeight) {
      FScaled.Release();
      BitBlt(Target, R.left, R.top, R.right - R.left, R.bottom - R.top, FPicture.DC(), R.left,
             R.top, SRCCOPY);
      return;
    }
    if (Width <= 0 || Height <= 0)
      return;
    if (FScaled.Width() != Width || FScaled.Height() != Height) {
      if (!FScaled.Make(Width, Height)) {
        // No memory for a picture of the window's size: the system scales, without blending.
        SetStretchBltMode(Target, COLORONCOLOR);
        StretchBlt(Target, 0, 0, Width, Height, FPicture.DC(), 0, 0, FWidth, FHeight, SRCCOPY);
        return;
      }
      FScaledIsStale = true;
    }
    if (FScaledIsStale)
      ScalePicture();
    BitBlt(Target, R.left, R.top, R.right - R.left, R.bottom - R.top, FScaled.DC(), R.left, R.top,
           SRCCOPY);
  }

  // Screen pixel (x, y) shows picture pixel (x * width / shown width, y * height / shown
  // height): at 200 % every picture pixel is a 2 x 2 block, at 150 % a block of 1 or 2.
  void ScalePicture() {
    const int Width = FScaled.Width();
    const int Height = FScaled.Height();
    FSourceColumns.resize(static_cast<std::size_t>(Width));
    for (int X = 0; X < Width; ++X)
      FSourceColumns[static_cast<std::size_t>(X)] = X * FWidth / Width;
    std::uint32_t* const Shown = FScaled.Pixels();
    int LastSourceRow = -1;
    for (int Y = 0; Y < Height; ++Y) {
      std::uint32_t* const Row = Shown + static_cast<std::ptrdiff_t>(Y) * Width;
      const int SourceRow = Y * FHeight / Height;
      if (SourceRow == LastSourceRow) {
        std::copy_n(Row - Width, Width, Row);
        continue;
      }
      const std::uint32_t* const Source = FPixels + static_cast<std::ptrdiff_t>(SourceRow) * FWidth;
      for (int X = 0; X < Width; ++X)
        Row[X] = Source[FSourceColumns[static_cast<std::size_t>(X)]];
      LastSourceRow = SourceRow;
    }
    FScaledIsStale = false;
  }

  TWin32FormHolder& FForm;
  const int FWidth;
  const int FHeight;
  TDib FPicture;
  std::uint32_t* FPixels = nullptr;
  // The picture at the window's size, where that differs.
  TDib FScaled;
  std::vector<int> FSourceColumns;
  bool FScaledIsStale = true;
  HWND FHandle = nullptr;
  bool FHasPicture = false;
};

}  // namespace

namespace Win32 {

LRESULT CALLBACK PaintBoxWindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  return PeerWindowProc<TWin32PaintBoxPeer>(Window, Message, WParam, LParam);
}

}  // namespace Win32

namespace Backend {

std::unique_ptr<TPaintBoxPeer> CreatePaintBoxPeer(TPaintBox& PaintBox, TFormPeer& Parent) {
  return std::make_unique<TWin32PaintBoxPeer>(PaintBox, FormHolder(Parent));
}

}  // namespace Backend
