// The conformance suite's driver for Qt: the window among Qt's widgets, pressed with QTest's
// mouse and key events, read back by rendering it as the window system would show it.
#pragma once

#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <memory>

#include "WindowDriver.h"

class TQtWindowDriver : public TWindowDriver {
 public:
  TQtWindowDriver();
  ~TQtWindowDriver() override;

  bool Attach(const TForm& Form) override;
  bool Found(TWindowPart Which) const override { return Part(Which) != nullptr; }
  bool WindowGone() const override;
  void ProcessEvents() override;
  int Scaled(int Value) const override { return Value; }
  std::string Describe() const override;

  TDriverRect OuterBounds() const override;
  TDriverRect ClientBounds() const override;
  TDriverRect Bounds(TWindowPart Child) const override;
  TDriverRect WorkArea() const override;
  TDriverRect ScreenBounds(TWindowPart Which) const override;
  bool ReachedAtItsCentre(TWindowPart Which) const override;
  int ChildCount() const override;
  bool HasFocus(TWindowPart Part) const override;
  bool IsShown() const override;
  std::string Title() const override;
  std::string ButtonText() const override;
  std::optional<std::uint32_t> FaceColour() const override;

  void Click() override;
  void PressKey(const std::string& Name) override;
  void HoldKey(const std::string& Name, int Repeats) override;
  void QueueClickAndSpace() override;

  void Hide() override;
  void Show() override;
  void Resize(int Width, int Height) override;
  void MinimizeAndRestore() override;
  void RepaintArea() override;
  void WatchAreaPaints(std::function<void()> OnPaint) override;

  TCapture CaptureClient() const override;
  TCapture CaptureArea() const override;

  void QueueClose() override;
  bool RunLoop(int Seconds) override;
  std::vector<TShownMessage> ClickThenClose(int Clicks) override;
  bool ShowsExceptions() const override { return false; }

  // Null until attached.
  QPointer<QWidget> Window;
  QPointer<QPushButton> Button;
  QPointer<QWidget> Area;

 private:
  QWidget* Part(TWindowPart Which) const;
  std::unique_ptr<QObject> FPaintWatcher;
};
