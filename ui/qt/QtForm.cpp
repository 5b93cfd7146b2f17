// The Qt 6 back end: the form's window and the push button.
#include <QAbstractNativeEventFilter>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>

#include "AccessibleText.h"
#include "Application.h"
#include "Button.h"
#include "Form.h"
#include "QtPeers.h"

namespace {

const char DesignBoxProperty[] = "juliasetDesignBox";

class TFormWindow : public QWidget {
 public:
  explicit TFormWindow(TForm& Form) : FForm(Form) {
    setWindowTitle(QString::fromStdString(Form.Caption));
    SetAccessibleRole(*this, QAccessible::Window);
    // No layout: the children stay where the description put them when the window is resized.
    move(Form.Left, Form.Top);
    resize(Form.ClientWidth, Form.ClientHeight);
  }

 protected:
  void closeEvent(QCloseEvent* Event) override {
    Event->accept();
    Application->DispatchEvent([this] { FForm.DoClose(); });
  }

  bool event(QEvent* Event) override {
    // An X11 window manager frames the window a while after it is shown: once the frame is
    // known, the window is placed again, so that the frame fits the work area too.
    if (!FFramed && (Event->type() == QEvent::Move || Event->type() == QEvent::Resize) &&
        frameGeometry().size() != size()) {
      FFramed = true;
      FForm.WorkAreaChanged();
    }
    return QWidget::event(Event);
  }

 private:
  TForm& FForm;
  bool FFramed = false;
};

// Another X client may destroy the window (xkill and its like, a crashed compositor): Qt
// carries on as if it were there, and the program would wait forever for a close that
// cannot come. It is taken as the user closing the window.
class TDestroyedWindowWatch : public QAbstractNativeEventFilter {
 public:
  TDestroyedWindowWatch(TForm& Form, QWidget& Window) : FForm(Form), FWindow(Window) {
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
      QCoreApplication::instance()->installNativeEventFilter(this);
  }
  ~TDestroyedWindowWatch() override {
    if (QCoreApplication::instance() != nullptr)
      QCoreApplication::instance()->removeNativeEventFilter(this);
  }

  bool nativeEventFilter(const QByteArray& Type, void* Message, qintptr*) override {
    if (Type != "xcb_generic_event_t")
      return false;
    const auto* Event = static_cast<const xcb_generic_event_t*>(Message);
    // The top bit marks events that another client sent.
    if ((Event->response_type & 0x7F) != XCB_DESTROY_NOTIFY ||
        !FWindow.testAttribute(Qt::WA_WState_Created))
      return false;
    const auto* Destroyed = static_cast<const xcb_destroy_notify_event_t*>(Message);
    if (Destroyed->window != FWindow.winId())
      return false;
    Application->DispatchEvent([this] { FForm.DoClose(); });
    return false;
  }

 private:
  TForm& FForm;
  QWidget& FWindow;
};

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
// Qt before 6.8 has no announcement event: a screen reader says a notification when it is
// shown ("notification Draw finished." in Orca). Not a widget: it takes no room in the window.
class TAnnouncement : public QObject {
 public:
  explicit TAnnouncement(QWidget& Window);

  QString Text;
  bool Shown = false;

  void Say(const QString& Words) {
    // Hidden first, so that the same words twice are said twice.
    if (Shown)
      Notify(QAccessible::ObjectHide);
    Text = Words;
    Shown = true;
    Notify(QAccessible::ObjectShow);
  }

 private:
  void Notify(QAccessible::Event What) {
    Shown = What == QAccessible::ObjectShow;
    QAccessibleEvent Event(FInterface, What);
    QAccessible::updateAccessibility(&Event);
  }

  QAccessibleInterface* FInterface = nullptr;
};

class TAccessibleAnnouncement : public QAccessibleObject {
 public:
  explicit TAccessibleAnnouncement(TAnnouncement& Announcement)
      : QAccessibleObject(&Announcement), FAnnouncement(Announcement) {}

  QAccessible::Role role() const override { return QAccessible::Notification; }
  QString text(QAccessible::Text What) const override {
    return What == QAccessible::Name ? FAnnouncement.Text : QString();
  }
  QAccessible::State state() const override {
    QAccessible::State State;
    State.invisible = !FAnnouncement.Shown;
    return State;
  }
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(FAnnouncement.parent());
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }

 private:
  TAnnouncement& FAnnouncement;
};

// Qt's factories were never asked for this plain object: its interface is registered with it
// (and goes with it).
TAnnouncement::TAnnouncement(QWidget& Window)
    : QObject(&Window), FInterface(new TAccessibleAnnouncement(*this)) {
  QAccessible::registerAccessibleInterface(FInterface);
}
#endif

class TQtFormPeer : public Backend::TFormPeer, public TQtWidgetHolder {
 public:
  explicit TQtFormPeer(TForm& Form) : FForm(Form), FWindow(Form), FDestroyedWatch(Form, FWindow) {}

  void Announce(const std::string& Text) override {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent Event(&FWindow, QString::fromStdString(Text));
    Event.setPoliteness(QAccessible::AnnouncementPoliteness::Polite);
    QAccessible::updateAccessibility(&Event);
#else
    FAnnouncement.Say(QString::fromStdString(Text));
#endif
  }

  std::optional<TScreenRect> WorkAreaAt(TScreenPoint At) const override {
    const QScreen* Screen = QGuiApplication::screenAt(QPoint(At.X, At.Y));
    if (Screen == nullptr)
      Screen = QGuiApplication::primaryScreen();
    if (Screen == nullptr)
      return std::nullopt;
    const QRect Area = Screen->availableGeometry();
    return TScreenRect{Area.x(), Area.y(), Area.width(), Area.height()};
  }
  // As far as Qt knows it: until the window is shown it has no frame, and on X11 a window
  // manager may frame it later still.
  TScreenSize OuterSize() const override {
    const QRect Frame = FWindow.frameGeometry();
    return {Frame.width(), Frame.height()};
  }
  void MoveTo(TScreenPoint At) override {
    FWindow.move(At.X, At.Y);
  }
  // Qt scales the window by the screen's device pixel ratio itself: in its pixels the layout is
  // at 96 DPI, and lower where it does not fit, as far as one device pixel to a layout pixel.
  int LayoutDpi() const override {
    return FLayoutDpi;
  }
  int MinimumDpi() const override {
    const qreal Ratio = FWindow.devicePixelRatioF();
    int Dpi = std::max(1, static_cast<int>(DesignDpi / Ratio));
    const auto Whole = [&](int AtDpi) {
      for (const QObject* Child : FWindow.children()) {
        const QRect Box = Child->property(DesignBoxProperty).toRect();
        if (!Box.isNull() && (ScaleToDpi(Box.width(), AtDpi) * Ratio < Box.width() ||
                              ScaleToDpi(Box.height(), AtDpi) * Ratio < Box.height()))
          return false;
      }
      return true;
    };
    while (Dpi < DesignDpi && !Whole(Dpi))
      ++Dpi;
    return Dpi;
  }
  std::optional<TScreenSize> ClientSize() const override {
    return TScreenSize{FWindow.width(), FWindow.height()};
  }
  void LayOutAt(int Dpi) override {
    FLayoutDpi = Dpi;
    FWindow.resize(ScaleToDpi(FForm.ClientWidth, Dpi), ScaleToDpi(FForm.ClientHeight, Dpi));
    for (QObject* Child : FWindow.children()) {
      const QRect Box = Child->property(DesignBoxProperty).toRect();
      auto* Control = qobject_cast<QWidget*>(Child);
      if (Box.isNull() || Control == nullptr)
        continue;
      const int Left = ScaleToDpi(Box.left(), Dpi);
      const int Top = ScaleToDpi(Box.top(), Dpi);
      Control->setGeometry(Left, Top, ScaleToDpi(Box.width(), Dpi), ScaleToDpi(Box.height(), Dpi));
      // The text with the rest: the application's font at this scale.
      QFont Font = QApplication::font(Control);
      if (Dpi != DesignDpi)
        Font.setPointSizeF(Font.pointSizeF() * Dpi / DesignDpi);
      Control->setFont(Font);
    }
  }

  void Show() override {
    FWindow.show();
    FWindow.activateWindow();
    // The focus at start is the keyboard's: its control shows the focus ring from the first
    // frame, as on Windows, not only once Tab has been pressed.
    FWindow.setAttribute(Qt::WA_KeyboardFocusChange);
  }
  void Close() override {
    FWindow.close();
  }
  QWidget* Widget() override {
    return &FWindow;
  }

 private:
  TForm& FForm;
  TFormWindow FWindow;
  TDestroyedWindowWatch FDestroyedWatch;
  int FLayoutDpi = DesignDpi;
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
  TAnnouncement FAnnouncement{FWindow};
#endif
};

// Return and the keypad's Enter press the focused button, as Space does: what users of most
// desktops expect. QPushButton does so only in dialogs.
class TPushButton : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void keyPressEvent(QKeyEvent* Event) override {
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
      // A held key presses once: its repeats would queue a Draw each.
      if (!Event->isAutoRepeat())
        click();
      return;
    }
    QPushButton::keyPressEvent(Event);
  }
};

class TQtButtonPeer : public Backend::TWinControlPeer {
 public:
  TQtButtonPeer(TButton& Button, QWidget* Parent)
      : FButton(QString::fromStdString(Button.Caption), Parent) {
    SetDesignBox(FButton, Button.Left, Button.Top, Button.Width, Button.Height);
    // Return presses it: a screen reader says it is the default button.
    FButton.setDefault(true);
    QObject::connect(&FButton, &QPushButton::clicked, [&Button] { Button.Press(); });
  }

  void SetFocus() override { FButton.setFocus(Qt::OtherFocusReason); }

 private:
  TPushButton FButton;
};

}  // namespace

namespace {

const char AccessibleRoleProperty[] = "juliasetAccessibleRole";

QAccessibleInterface* AccessibleWithRole(const QString&, QObject* Object) {
  auto* Widget =
      Object != nullptr && Object->isWidgetType() ? static_cast<QWidget*>(Object) : nullptr;
  if (Widget == nullptr)
    return nullptr;
  const QVariant Role = Widget->property(AccessibleRoleProperty);
  if (!Role.isValid())
    return nullptr;
  return new QAccessibleWidget(Widget, static_cast<QAccessible::Role>(Role.toInt()));
}

}  // namespace

void SetDesignBox(QWidget& Control, int Left, int Top, int Width, int Height) {
  Control.setGeometry(Left, Top, Width, Height);
  Control.setProperty(DesignBoxProperty, QRect(Left, Top, Width, Height));
}

void SetAccessibleRole(QWidget& Widget, QAccessible::Role Role) {
  Widget.setProperty(AccessibleRoleProperty, static_cast<int>(Role));
}

void InstallAccessibleRoles() {
  QAccessible::installFactory(AccessibleWithRole);
}

QWidget* ParentWidget(Backend::TFormPeer& Parent) {
  return dynamic_cast<TQtWidgetHolder&>(Parent).Widget();
}

namespace Backend {

std::unique_ptr<TFormPeer> CreateFormPeer(TForm& Form) {
  return std::make_unique<TQtFormPeer>(Form);
}

std::unique_ptr<TWinControlPeer> CreateButtonPeer(TButton& Button, TFormPeer& Parent) {
  return std::make_unique<TQtButtonPeer>(Button, ParentWidget(Parent));
}

}  // namespace Backend
