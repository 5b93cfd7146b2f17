/*
 * Finds the running form's Qt widgets, feeds them mouse, key and window actions, and reads back
 * geometry, pixels and accessibility data as plain values that name no Qt type. Attach has to come
 * first: it fills Widgets, which nearly every other method dereferences without a check. Most
 * actions process pending events before they return, so their effect can be read at once, while
 * the Queue methods only leave work for a later event loop. Accessibility messages gather in Said,
 * which is shared by the whole file rather than held per driver.
 */
#include "QtWindowDriver.h"

#include <QAccessible>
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

// Return and the keypad's Enter are different keys to Qt, and the latter also carries the keypad
// modifier. An unknown name throws, so a misspelt key cannot pass for one that had no effect.
TQtKey QtKey(const std::string& Name) {
  if (Name == "Space")
    return {Qt::Key_Space, Qt::NoModifier, " "};
  if (Name == "Return")
    return {Qt::Key_Return, Qt::NoModifier, "\r"};
  if (Name == "KeypadEnter")
    return {Qt::Key_Enter, Qt::KeypadModifier, "\r"};
  throw std::invalid_argument("no Qt key for " + Name);
}

// The right and bottom edges lie one past the last pixel. QRect::right() is left + width - 1, so a
// rectangle at 10 of width 5 gives 15 here, where right() would give 14.
TDriverRect RectOf(const QRect& R) {
  return {R.left(), R.top(), R.left() + R.width(), R.top() + R.height()};
}

std::uint32_t ToColor(QRgb Rgb) {
  return RGBToColor(qRed(Rgb), qGreen(Rgb), qBlue(Rgb));
}

// Pixels are stored row by row from the top, so (x, y) is at y * Width + x. The sizes are the
// image's own, in device pixels: a 100 by 50 widget grabbed at a ratio of 2 gives 200 by 100.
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
  // The filter sees the event before the widget does, so OnPaint runs just ahead of the painting.
  // Returning false passes the event on; true would swallow it and leave the widget unpainted.
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == QEvent::Paint)
      OnPaint();
    return false;
  }

 private:
  std::function<void()> OnPaint;
};

// What an accessibility client was told to say: a notification shown, or (Qt 6.8) an
// announcement. Listened to in place of the platform's bridge; Qt's offscreen platform has none,
// and then nothing is heard.
std::vector<std::string> Said;

// Qt takes a plain function here, with no object to go with it, so what is heard has to go to a
// variable at file scope.
void ListenToAccessibility(QAccessibleEvent* Event) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
  if (Event->type() == QAccessible::Announcement) {
    Said.push_back(static_cast<QAccessibleAnnouncementEvent*>(Event)->message().toStdString());
    return;
  }
#endif
  // An announcement carries its own text, but a notification's is the name of the object shown,
  // which may have no interface.
  QAccessibleInterface* Source = Event->accessibleInterface();
  if (Event->type() == QAccessible::ObjectShow && Source != nullptr &&
      Source->role() == QAccessible::Notification)
    Said.push_back(Source->text(QAccessible::Name).toStdString());
}

std::string RoleName(QAccessible::Role Role) {
  switch (Role) {
    case QAccessible::Graphic:
      return "graphic";
    case QAccessible::Button:
      return "push button";
    case QAccessible::Window:
      return "window";
    case QAccessible::Client:
      return "client";
    default:
      return "role " + std::to_string(static_cast<int>(Role));
  }
}

class TQtWindowDriver : public TWindowDriver {
 public:
  ~TQtWindowDriver() override { QAccessible::installUpdateHandler(nullptr); }

  // Said is emptied and the handler installed before accessibility is switched on, so nothing from
  // an earlier driver remains and nothing early is missed. A missing area does not make this fail;
  // Found tells.
  bool Attach(const TForm& Form) override {
    Said.clear();
    QAccessible::installUpdateHandler(ListenToAccessibility);
    QAccessible::setActive(true);
    Widgets.Window = ShownWindowOf(Form);
    Widgets.Button = DrawButtonOf(Widgets.Window);
    // The search takes in all descendants, and the last one that is not the button becomes the
    // area. This relies on the window having just one other widget.
    if (Widgets.Window != nullptr)
      for (QWidget* W : Widgets.Window->findChildren<QWidget*>())
        if (W != Widgets.Button)
          Widgets.Area = W;
    return Widgets.Window != nullptr && Widgets.Button != nullptr;
  }
  bool Found(TWindowPart Which) const override { return Part(Which) != nullptr; }
  bool WindowGone() const override { return Widgets.Window.isNull(); }
  void ProcessEvents() override { QApplication::processEvents(); }
  // Qt's pixels are the description's at any scale factor.
  int Scaled(int Value) const override { return Value; }
  // Rounds to the nearest pixel: at a ratio of 1.5, 3 becomes 4.5 and then 5.
  int DevicePixels(int Value) const override {
    return qRound(Value * Widgets.Window->devicePixelRatioF());
  }
  std::string Describe() const override {
    return "Qt on " + QApplication::platformName().toStdString() + " at a device pixel ratio of " +
           std::to_string(Widgets.Window->devicePixelRatioF());
  }

  TDriverRect OuterBounds() const override { return RectOf(Widgets.Window->frameGeometry()); }
  TDriverRect ClientBounds() const override {
    return {0, 0, Widgets.Window->width(), Widgets.Window->height()};
  }
  TDriverRect Bounds(TWindowPart Child) const override { return RectOf(Part(Child)->geometry()); }
  TDriverRect WorkArea() const override {
    return RectOf(Widgets.Window->screen()->availableGeometry());
  }
  TDriverRect ScreenBounds(TWindowPart Which) const override {
    const QWidget* W = Part(Which);
    return RectOf(W->isWindow() ? W->frameGeometry()
                                : QRect(W->mapToGlobal(QPoint(0, 0)), W->size()));
  }
  // widgetAt gives the topmost widget of this application at that point, so a part covered there
  // by another widget does not count as reached.
  bool ReachedAtItsCentre(TWindowPart Which) const override {
    const TDriverRect R = ScreenBounds(Which);
    return QApplication::widgetAt((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2) == Part(Which);
  }
  int ChildCount() const override {
    return static_cast<int>(Widgets.Window->findChildren<QWidget*>().size());
  }
  bool HasFocus(TWindowPart Which) const override {
    return QApplication::focusWidget() == Part(Which);
  }
  bool IsShown() const override { return Widgets.Window->isVisible(); }
  std::string Title() const override { return Widgets.Window->windowTitle().toStdString(); }
  std::string ButtonText() const override { return Widgets.Button->text().toStdString(); }
  std::optional<std::uint32_t> FaceColour() const override {
    return ToColor(Widgets.Window->palette().color(QPalette::Window).rgb());
  }

  std::optional<std::string> AccessibleName(TWindowPart Which) const override {
    QAccessibleInterface* Interface = QAccessible::queryAccessibleInterface(Part(Which));
    if (Interface == nullptr)
      return std::nullopt;
    return Interface->text(QAccessible::Name).toStdString();
  }
  std::optional<std::string> AccessibleRole(TWindowPart Which) const override {
    QAccessibleInterface* Interface = QAccessible::queryAccessibleInterface(Part(Which));
    if (Interface == nullptr)
      return std::nullopt;
    return RoleName(Interface->role());
  }
  // No value means that accessibility is off and nothing could be heard; an empty list means that
  // nothing was said.
  std::optional<std::vector<std::string>> Announcements() const override {
    if (!QAccessible::isActive())
      return std::nullopt;
    return Said;
  }

  void Click() override {
    QTest::mouseClick(Widgets.Button, Qt::LeftButton);
    QApplication::processEvents();
  }
  // Through the platform's window, as the window system delivers keys: to the focus widget.
  void PressKey(const std::string& Name) override {
    const TQtKey Key = QtKey(Name);
    QTest::keyClick(Widgets.Window->windowHandle(), Key.Key, Key.Modifiers);
  }
  // Sent straight to the button, so unlike PressKey it does not depend on the focus. Five repeats
  // make twelve events: the press, five release and press pairs, and the final release.
  void HoldKey(const std::string& Name, int Repeats) override {
    const TQtKey Key = QtKey(Name);
    const auto Send = [&](QEvent::Type Type, bool Repeat) {
      QKeyEvent Event(Type, Key.Key, Key.Modifiers, Key.Text, Repeat);
      QApplication::sendEvent(Widgets.Button, &Event);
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
  void QueueClickAndSpace() override {
    // postEvent takes ownership, hence the new. All four events wait in the queue in this order,
    // so the space is already pending when the click is handled.
    QPushButton* Button = Widgets.Button;
    const QPointF Centre = QRectF(Button->rect()).center();
    for (const QEvent::Type Type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
      QCoreApplication::postEvent(
          Button, new QMouseEvent(Type, Centre, Button->mapToGlobal(Centre), Qt::LeftButton,
                                  Type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                  Qt::NoModifier));
    for (const QEvent::Type Type : {QEvent::KeyPress, QEvent::KeyRelease})
      QCoreApplication::postEvent(Button, new QKeyEvent(Type, Qt::Key_Space, Qt::NoModifier, " "));
  }

  void Hide() override {
    Widgets.Window->hide();
    QApplication::processEvents();
  }
  void Show() override {
    Widgets.Window->show();
    QApplication::processEvents();
  }
  void Resize(int Width, int Height) override {
    Widgets.Window->resize(Width, Height);
    QApplication::processEvents();
  }
  // Events are processed between the two calls so that the window is minimized before it is
  // restored.
  void MinimizeAndRestore() override {
    Widgets.Window->showMinimized();
    QApplication::processEvents();
    Widgets.Window->showNormal();
    QApplication::processEvents();
  }
  // repaint paints a visible widget before returning, where update would only schedule it.
  void RepaintArea() override { Widgets.Area->repaint(); }
  // The old watcher goes first, so at most one is installed; an empty function just stops the
  // watching.
  void WatchAreaPaints(std::function<void()> OnPaint) override {
    FPaintWatcher.reset();
    if (OnPaint)
      FPaintWatcher = std::make_unique<TPaintWatcher>(Widgets.Area, std::move(OnPaint));
  }

  // What the window system would put on screen: the window rendered, children and all.
  TCapture CaptureClient() const override { return CaptureOf(Widgets.Window->grab().toImage()); }
  TCapture CaptureArea() const override {
    return CaptureOf(Widgets.Window->grab(Widgets.Area->geometry()).toImage());
  }

  void QueueClose() override {
    // Fires only once an event loop runs, so it can be queued before RunLoop. With the window as
    // context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, Widgets.Window, [W = Widgets.Window] { W->close(); });
  }
  // True when the loop ended by itself, false when the deadline stopped it. The timer is local, so
  // it cannot fire after the flag it sets is gone.
  bool RunLoop(int Seconds) override {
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
  std::vector<TShownMessage> ClickThenClose(int Clicks) override {
    // Three clicks fall due at 0, 10 and 20 ms, and the close at 30, after the last of them.
    for (int I = 0; I < Clicks; ++I)
      QTimer::singleShot(10 * I, Widgets.Button,
                         [B = Widgets.Button] { QTest::mouseClick(B, Qt::LeftButton); });
    QTimer::singleShot(10 * Clicks, Widgets.Window, [W = Widgets.Window] { W->close(); });
    RunLoop(20);
    return {};
  }
  bool ShowsExceptions() const override { return false; }

  TQtWindow Widgets;

 private:
  QWidget* Part(TWindowPart Which) const {
    return PartOf<QWidget*>(Which, Widgets.Window, Widgets.Button, Widgets.Area);
  }

  std::unique_ptr<QObject> FPaintWatcher;
};

}  // namespace

std::unique_ptr<TWindowDriver> MakeWindowDriver() {
  return std::make_unique<TQtWindowDriver>();
}

// Throws std::bad_cast for another kind of driver. The reference is to the driver's own member and
// is valid only while the driver lives.
const TQtWindow& QtWindowOf(const TWindowDriver& Driver) {
  return dynamic_cast<const TQtWindowDriver&>(Driver).Widgets;
}
