// The Qt 6 back end: process-wide parts.
#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "Backend.h"
#include "EmbeddedResources.h"
#include "QtPeers.h"

namespace {

QApplication* App = nullptr;

// Qt gets no command line of ours: only a program name.
int Argc = 1;
char ProgramName[] = "juliaset";
char* Argv[] = {ProgramName, nullptr};

std::string ExecutableName() {
  char Path[4096];
  const ssize_t Length = readlink("/proc/self/exe", Path, sizeof Path - 1);
  if (Length <= 0)
    return ProgramName;
  const std::string Full(Path, static_cast<std::size_t>(Length));
  return Full.substr(Full.rfind('/') + 1);
}

// A process started with one of its standard descriptors closed would hand that number to
// the first file it opens: Qt's connection to the X server took 2, and its warnings went into
// the X stream. /dev/null takes each closed one, before any other initialiser opens a file.
[[gnu::constructor(101)]] void OpenClosedStandardDescriptors() {
  for (int Fd = 0; Fd <= 2; ++Fd)
    if (fcntl(Fd, F_GETFD) == -1 && errno == EBADF) {
      // The lowest free number: Fd itself, as those below it are open.
      const int Null = open("/dev/null", Fd == 0 ? O_RDONLY : O_WRONLY);
      if (Null >= 0 && Null != Fd)
        close(Null);
    }
}

void PrintLine(const std::string& Message) {
  std::fprintf(stderr, "%s: %s\n", ExecutableName().c_str(), Message.c_str());
  std::fflush(stderr);
}

std::string StartupFailure() {
  const char* Platform = std::getenv("QT_QPA_PLATFORM");
  const char* Display = std::getenv("DISPLAY");
  const bool X11 = Platform == nullptr || *Platform == '\0' || std::string(Platform) == "xcb";
  if (X11 && (Display == nullptr || *Display == '\0'))
    return "cannot connect to a display: DISPLAY is not set";
  if (X11)
    return std::string("cannot connect to the display \"") + Display + "\"";
  return std::string("cannot start the window system (Qt platform \"") + Platform + "\")";
}

// Descriptors Qt takes while it starts (the display's connection, its wake-up pipes, plugins,
// fonts), with room to spare: below this GLib, for one, ends the process with a trap.
constexpr rlim_t FilesNeeded = 16;

std::string FileLimitProblem() {
  rlimit Limit{};
  if (getrlimit(RLIMIT_NOFILE, &Limit) != 0 || Limit.rlim_cur == RLIM_INFINITY ||
      Limit.rlim_cur >= FilesNeeded + 3)
    return {};
  return "cannot start: too few files may be open (ulimit -n is " + std::to_string(Limit.rlim_cur) +
         ", at least " + std::to_string(FilesNeeded + 3) + " are needed)";
}

// Qt's start-up runs deep on the main thread: with 100 KB of stack it ended with SIGSEGV and a
// core dump, with 112 KB it started and drew (Qt 6.4, Debian 12). Room to spare for other
// desktops' plugins and themes.
constexpr rlim_t StackNeeded = 256 * 1024;

std::string StackLimitProblem() {
  rlimit Limit{};
  if (getrlimit(RLIMIT_STACK, &Limit) != 0 || Limit.rlim_cur == RLIM_INFINITY ||
      Limit.rlim_cur >= StackNeeded)
    return {};
  return "cannot start: the stack is too small (ulimit -s is " +
         std::to_string(Limit.rlim_cur / 1024) + ", at least " +
         std::to_string(StackNeeded / 1024) + " are needed)";
}

// An X server answers a new connection at once; one that takes the connection and never
// answers would keep Qt waiting forever, with nothing said.
constexpr unsigned DisplayAnswerSeconds = 8;
std::string UnansweredDisplayLine;

void DisplayDidNotAnswer(int) {
  // Only what is safe in a signal handler: the line was made before.
  [[maybe_unused]] const auto Written =
      write(STDERR_FILENO, UnansweredDisplayLine.data(), UnansweredDisplayLine.size());
  _exit(1);
}

// Connects once, with a deadline, before Qt does. A display that refuses is left to Qt, which
// says why in its own way (below).
void CheckDisplayAnswers() {
  const char* Platform = std::getenv("QT_QPA_PLATFORM");
  const char* Display = std::getenv("DISPLAY");
  if ((Platform != nullptr && *Platform != '\0' && std::string(Platform) != "xcb") ||
      Display == nullptr || *Display == '\0')
    return;
  UnansweredDisplayLine = ExecutableName() + ": cannot connect to the display \"" + Display +
                          "\": it does not answer (waited " + std::to_string(DisplayAnswerSeconds) +
                          " s)\n";
  struct sigaction Alarm {};
  struct sigaction Previous {};
  Alarm.sa_handler = DisplayDidNotAnswer;
  sigemptyset(&Alarm.sa_mask);
  sigaction(SIGALRM, &Alarm, &Previous);
  alarm(DisplayAnswerSeconds);
  xcb_connection_t* Connection = xcb_connect(Display, nullptr);
  alarm(0);
  sigaction(SIGALRM, &Previous, nullptr);
  xcb_disconnect(Connection);
}

// Why the platform plugin Qt found did not load, as the dynamic loader says it.
std::string PluginLoadProblem(const QString& Plugin) {
  const QString Path =
      QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms/libq" + Plugin + ".so";
  void* Library = dlopen(Path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
  if (Library != nullptr) {
    dlclose(Library);
    return {};
  }
  const char* Error = dlerror();
  return Error != nullptr ? Error : "";
}

// While Qt starts, its messages are held back: if it cannot start, one line of ours that
// names the cause replaces them all, and Qt's abort (with its core dump) never comes.
QtMessageHandler PreviousHandler = nullptr;
bool Starting = false;
std::vector<std::pair<QtMsgType, QString>> HeldMessages;

std::string CauseOfStartupFailure() {
  for (const auto& [Type, Message] : HeldMessages) {
    if (Message.contains("Too many open files"))
      return "cannot start: too many files are open";
    static const QRegularExpression NotLoaded(
        R"re(Could not load the Qt platform plugin "([^"]*)")re");
    if (const auto Match = NotLoaded.match(Message); Match.hasMatch()) {
      const std::string Plugin = Match.captured(1).toStdString();
      const std::string Why = PluginLoadProblem(Match.captured(1));
      if (Why.find("failed to map segment") != std::string::npos ||
          Why.find("Cannot allocate memory") != std::string::npos)
        return "cannot start: out of memory loading the Qt platform plugin \"" + Plugin + "\"";
      if (!Why.empty())
        return "cannot load the Qt platform plugin \"" + Plugin + "\": " + Why;
    }
  }
  return StartupFailure();
}

[[noreturn]] void Fail(const std::string& Message) {
  PrintLine(Message);
  std::_Exit(1);
}

void MessageHandler(QtMsgType Type, const QMessageLogContext& Context, const QString& Message) {
  // Qt waits for threads it could not start (the accessibility bridge's, for one) forever.
  static const QString ThreadError = QStringLiteral("QThread::start: Thread creation error");
  if (Message.startsWith(ThreadError))
    Fail("out of memory: cannot start a thread" + Message.mid(ThreadError.size()).toStdString());
  if (Type == QtFatalMsg)
    Fail(Starting ? CauseOfStartupFailure() : Message.toStdString());
  if (Starting)
    HeldMessages.emplace_back(Type, Message);
  else
    PreviousHandler(Type, Context, Message);
}

void SetApplicationIcon() {
  QIcon Icon;
  for (const int Size : {16, 32, 48, 64, 128, 256}) {
    const auto Png = Backend::FindResourceData("MAINICON_" + std::to_string(Size));
    QPixmap Pixmap;
    if (Png && Pixmap.loadFromData(reinterpret_cast<const uchar*>(Png->data()),
                                   static_cast<uint>(Png->size()), "PNG"))
      Icon.addPixmap(Pixmap);
  }
  if (!Icon.isNull())
    QApplication::setWindowIcon(Icon);
}

}  // namespace

namespace Backend {

void Initialize() {
  if (App != nullptr)
    return;
  for (const std::string& Problem : {FileLimitProblem(), StackLimitProblem()})
    if (!Problem.empty())
      Fail(Problem);
  CheckDisplayAnswers();
  Starting = true;
  PreviousHandler = qInstallMessageHandler(MessageHandler);
  App = new QApplication(Argc, Argv);
  if (QGuiApplication::screens().isEmpty())
    Fail(StartupFailure() + ": it has no screen");
  Starting = false;
  for (const auto& [Type, Message] : HeldMessages)
    qt_message_output(Type, QMessageLogContext(), Message);
  HeldMessages.clear();
  // The layer decides when the loop ends: when the main form closes.
  QApplication::setQuitOnLastWindowClosed(false);
  // Wayland compositors find the window's icon and name by its app id, the desktop entry's
  // name without ".desktop"; X11 desktops use it for startup notification.
  QGuiApplication::setDesktopFileName(QStringLiteral(JULIASET_APP_ID));
  SetApplicationIcon();
  // After the application object, so that ours come before Qt's own.
  InstallAccessibleRoles();
}

void Finalize() {
  delete App;
  App = nullptr;
}

void RunLoop() {
  QApplication::exec();
}

void QuitLoop() {
  QCoreApplication::exit(0);
}

void ProcessPendingEvents() {
  QCoreApplication::processEvents();
}

void ShowException(const std::string& Message) {
  PrintLine(Message);
}

void FatalError(const std::string& Message) {
  PrintLine(Message);
  std::exit(1);
}

std::optional<std::string_view> FindResourceData(std::string_view Name) {
  return FindEmbeddedResource(Name);
}

}  // namespace Backend
