#include "QtWindowDriver.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <stdexcept>

#include "Application.h"
#include "Color.h"
#include "ShownMainWindow.h"

namespace {

struct TQtKey {
  Qt::Key Key;
  Qt::KeyboardModifiers Modifiers;
  const char* Text;
};

TQtKey QtKey(const std::string& Name) {
  if (Name == "Space")
    return {Qt::Key_Space, Qt::NoModifier, " "};
  if (Name == "Return")
    return {Qt::Key_Return, Qt::NoModifier, "\r"};
  if (Name == "KeypadEnter")
    return {Qt::Key_Enter, Qt::KeypadModifier, "\r"};
  throw std::invalid_argument("no Qt key for " + Name);
}

TDriverRect RectOf(const QRect& R) {
  return {R.left(), R.top(), R.left() + R.width(), R.top() + R.height()};
}

std::uint32_t ToColor(QRgb Rgb) {
  return RGBToColor(qRed(Rgb), qGreen(Rgb), qBlue(Rgb));
}

TCapture CaptureOf(const QImage& Image) {
  TCapture Shown{Image.width(), Image.height(), {}};
  Shown.Pixels.reserve(static_cast<std::size_t>(Shown.Width) * Shown.Height);
  for (int y = 0; y < Shown.Height; ++y)
    for (int x = 0; x < Shown.Width; ++x)
      Shown.Pixels.push_back(ToColor(Image.pixel(x, y)));
  return Shown;
}

// Calls OnPaint whenever the widget paints.
class TPaintWatcher : public QObject {
 public:
  TPaintWatcher(QWidget* Widget, std::function<void()> AOnPaint) : OnPaint(std::move(AOnPaint)) {
    Widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == QEvent::Paint)
      OnPaint();
    return false;
  }

 private:
  std::function<void()> OnPaint;
};

}  // namespace

std::unique_ptr<TWindowDriver> MakeWindowDriver() {
  return std::make_unique<TQtWindowDriver>();
}

TQtWindowDriver::TQtWindowDriver() = default;
TQtWindowDriver::~TQtWindowDriver() = default;

bool TQtWindowDriver::Attach(const TForm& Form) {
  Window = ShownWindowOf(Form);
  Button = DrawButtonOf(Window);
  if (Window != nullptr)
    for (QWidget* W : Window->findChildren<QWidget*>())
      if (W != Button)
        Area = W;
  return Window != nullptr && Button != nullptr;
}

bool TQtWindowDriver::WindowGone() const {
  return Window.isNull();
}

void TQtWindowDriver::ProcessEvents() {
  QApplication::processEvents();
}

std::string TQtWindowDriver::Describe() const {
  return "Qt on " + QApplication::platformName().toStdString() + " at a device pixel ratio of " +
         std::to_string(Window->devicePixelRatioF());
}

QWidget* TQtWindowDriver::Part(TWindowPart Which) const {
  switch (Which) {
    case TWindowPart::Window:
      return Window;
    case TWindowPart::Button:
      return Button;
    case TWindowPart::Area:
      return Area;
  }
  return nullptr;
}

TDriverRect TQtWindowDriver::OuterBounds() const {
  return RectOf(Window->frameGeometry());
}

TDriverRect TQtWindowDriver::ClientBounds() const {
  return {0, 0, Window->width(), Window->height()};
}

TDriverRect TQtWindowDriver::Bounds(TWindowPart Child) const {
  return RectOf(Part(Child)->geometry());
}

TDriverRect TQtWindowDriver::WorkArea() const {
  return RectOf(Window->screen()->availableGeometry());
}

TDriverRect TQtWindowDriver::ScreenBounds(TWindowPart Which) const {
  const QWidget* W = Part(Which);
  return RectOf(W->isWindow() ? W->frameGeometry()
                              : QRect(W->mapToGlobal(QPoint(0, 0)), W->size()));
}

bool TQtWindowDriver::ReachedAtItsCentre(TWindowPart Which) const {
  const TDriverRect R = ScreenBounds(Which);
  return QApplication::widgetAt((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2) == Part(Which);
}

int TQtWindowDriver::ChildCount() const {
  return static_cast<int>(Window->findChildren<QWidget*>().size());
}

bool TQtWindowDriver::HasFocus(TWindowPart Which) const {
  return QApplication::focusWidget() == Part(Which);
}

bool TQtWindowDriver::IsShown() const {
  return Window->isVisible();
}

std::string TQtWindowDriver::Title() const {
  return Window->windowTitle().toStdString();
}

std::string TQtWindowDriver::ButtonText() const {
  return Button->text().toStdString();
}

std::optional<std::uint32_t> TQtWindowDriver::FaceColour() const {
  return ToColor(Window->palette().color(QPalette::Window).rgb());
}

void TQtWindowDriver::Click() {
  QTest::mouseClick(Button, Qt::LeftButton);
  QApplication::processEvents();
}

// Through the platform's window, as the window system delivers keys: to the focus widget.
void TQtWindowDriver::PressKey(const std::string& Name) {
  const TQtKey Key = QtKey(Name);
  QTest::keyClick(Window->windowHandle(), Key.Key, Key.Modifiers);
}

void TQtWindowDriver::HoldKey(const std::string& Name, int Repeats) {
  const TQtKey Key = QtKey(Name);
  const auto Send = [&](QEvent::Type Type, bool Repeat) {
    QKeyEvent Event(Type, Key.Key, Key.Modifiers, Key.Text, Repeat);
    QApplication::sendEvent(Button, &Event);
    QApplication::processEvents();
  };
  Send(QEvent::KeyPress, false);
  // What X11 delivers for a held key: a release and a press, both marked as repeats.
  for (int I = 0; I < Repeats; ++I) {
    Send(QEvent::KeyRelease, true);
    Send(QEvent::KeyPress, true);
  }
  Send(QEvent::KeyRelease, false);
}

void TQtWindowDriver::QueueClickAndSpace() {
  const QPointF Centre = QRectF(Button->rect()).center();
  for (const QEvent::Type Type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
    QCoreApplication::postEvent(
        Button, new QMouseEvent(Type, Centre, Button->mapToGlobal(Centre), Qt::LeftButton,
                                Type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                Qt::NoModifier));
  for (const QEvent::Type Type : {QEvent::KeyPress, QEvent::KeyRelease})
    QCoreApplication::postEvent(Button, new QKeyEvent(Type, Qt::Key_Space, Qt::NoModifier, " "));
}

void TQtWindowDriver::Hide() {
  Window->hide();
  QApplication::processEvents();
}

void TQtWindowDriver::Show() {
  Window->show();
  QApplication::processEvents();
}

void TQtWindowDriver::Resize(int Width, int Height) {
  Window->resize(Width, Height);
  QApplication::processEvents();
}

void TQtWindowDriver::MinimizeAndRestore() {
  Window->showMinimized();
  QApplication::processEvents();
  Window->showNormal();
  QApplication::processEvents();
}

void TQtWindowDriver::RepaintArea() {
  Area->repaint();
}

void TQtWindowDriver::WatchAreaPaints(std::function<void()> OnPaint) {
  FPaintWatcher.reset();
  if (OnPaint)
    FPaintWatcher = std::make_unique<TPaintWatcher>(Area, std::move(OnPaint));
}

// What the window system would put on screen: the window rendered, children and all.
TCapture TQtWindowDriver::CaptureClient() const {
  return CaptureOf(Window->grab().toImage());
}

TCapture TQtWindowDriver::CaptureArea() const {
  return CaptureOf(Window->grab(Area->geometry()).toImage());
}

void TQtWindowDriver::QueueClose() {
  QTimer::singleShot(0, Window, [W = Window] { W->close(); });
}

bool TQtWindowDriver::RunLoop(int Seconds) {
  bool EndedByDeadline = false;
  QTimer Deadline;
  Deadline.setSingleShot(true);
  QObject::connect(&Deadline, &QTimer::timeout, [&EndedByDeadline] {
    EndedByDeadline = true;
    QCoreApplication::exit(0);
  });
  Deadline.start(Seconds * 1000);
  Application->Run();
  return !EndedByDeadline;
}

// A click is handled before mouseClick returns: the clicks can follow each other on timers.
std::vector<TShownMessage> TQtWindowDriver::ClickThenClose(int Clicks) {
  for (int I = 0; I < Clicks; ++I)
    QTimer::singleShot(10 * I, Button, [B = Button] { QTest::mouseClick(B, Qt::LeftButton); });
  QTimer::singleShot(10 * Clicks, Window, [W = Window] { W->close(); });
  RunLoop(20);
  return {};
}
