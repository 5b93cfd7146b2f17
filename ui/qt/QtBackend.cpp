// The Qt 6 back end: process-wide parts.
#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "Backend.h"
#include "EmbeddedResources.h"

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

// While Qt starts, its messages are held back: if it cannot start, one line of ours
// replaces them all, and Qt's abort (with its core dump) never comes.
QtMessageHandler PreviousHandler = nullptr;
std::vector<std::pair<QtMsgType, QString>> HeldMessages;

void StartupMessageHandler(QtMsgType Type, const QMessageLogContext&, const QString& Message) {
  if (Type == QtFatalMsg) {
    PrintLine(StartupFailure());
    std::_Exit(1);
  }
  HeldMessages.emplace_back(Type, Message);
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
  PreviousHandler = qInstallMessageHandler(StartupMessageHandler);
  App = new QApplication(Argc, Argv);
  qInstallMessageHandler(PreviousHandler);
  for (const auto& [Type, Message] : HeldMessages)
    qt_message_output(Type, QMessageLogContext(), Message);
  HeldMessages.clear();
  // The layer decides when the loop ends: when the main form closes.
  QApplication::setQuitOnLastWindowClosed(false);
  // Wayland compositors find the window's icon and name by its app id, the desktop entry's
  // name without ".desktop"; X11 desktops use it for startup notification.
  QGuiApplication::setDesktopFileName(QStringLiteral(JULIASET_APP_ID));
  SetApplicationIcon();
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
