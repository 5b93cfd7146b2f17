// The Qt 6 back end: the drawing area. It keeps its picture in an image, shows what is
// drawn while the drawing goes on, and repaints from the image whenever asked.
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <chrono>

#include "ExtCtrls.h"
#include "QtPeers.h"

namespace {

using TClock = std::chrono::steady_clock;
// How often a long drawing reaches the screen: about the rate of a display.
constexpr auto FlushInterval = std::chrono::milliseconds(16);

class TPaintBoxWidget : public QWidget {
 public:
  TPaintBoxWidget(int Width, int Height, QWidget* Parent)
      : QWidget(Parent), Picture(Width, Height, QImage::Format_RGB32) {}

  QImage Picture;
  // Until the first drawing the area paints nothing: the form's background shows.
  bool HasPicture = false;

 protected:
  void paintEvent(QPaintEvent* Event) override {
    if (!HasPicture)
      return;
    QPainter Painter(this);
    Painter.drawImage(Event->rect(), Picture, Event->rect());
  }
};

class TQtPaintBoxPeer : public Backend::TPaintBoxPeer {
 public:
  TQtPaintBoxPeer(TPaintBox& PaintBox, QWidget* Parent)
      : FWidget(PaintBox.Width, PaintBox.Height, Parent),
        FPixels(reinterpret_cast<QRgb*>(FWidget.Picture.bits())),
        FStride(static_cast<int>(FWidget.Picture.bytesPerLine() / sizeof(QRgb))) {
    FWidget.setGeometry(PaintBox.Left, PaintBox.Top, PaintBox.Width, PaintBox.Height);
  }

  int PixelWidth() const override { return FWidget.Picture.width(); }
  int PixelHeight() const override { return FWidget.Picture.height(); }

  void Fill(TColor Color) override {
    FWidget.Picture.fill(ToRgb(Color));
    FWidget.HasPicture = true;
    MarkDirty(0, 0);
    MarkDirty(PixelWidth() - 1, PixelHeight() - 1);
  }

  void SetPixel(int X, int Y, TColor Color) override {
    FPixels[Y * FStride + X] = ToRgb(Color);
    FWidget.HasPicture = true;
    MarkDirty(X, Y);
  }

  TColor GetPixel(int X, int Y) const override {
    if (!FWidget.HasPicture)
      return clNone;
    const QRgb Rgb = FPixels[Y * FStride + X];
    return RGBToColor(qRed(Rgb), qGreen(Rgb), qBlue(Rgb));
  }

  void SetFocus() override {}

  // Shows the changed part now, without handling any events.
  void Flush() override {
    if (FDirtyLeft > FDirtyRight)
      return;
    const QRect Dirty(QPoint(FDirtyLeft, FDirtyTop), QPoint(FDirtyRight, FDirtyBottom));
    FDirtyLeft = 1;
    FDirtyRight = 0;
    FWidget.repaint(Dirty);
  }

 private:
  static QRgb ToRgb(TColor Color) { return qRgb(Red(Color), Green(Color), Blue(Color)); }

  void MarkDirty(int X, int Y) {
    if (FDirtyLeft > FDirtyRight) {
      // The first change since the last flush: the loop paints whatever is left over
      // once it runs again, and a long drawing is flushed as it goes.
      FWidget.update();
      FDirtyLeft = FDirtyRight = X;
      FDirtyTop = FDirtyBottom = Y;
      FNextFlush = TClock::now() + FlushInterval;
      return;
    }
    FDirtyLeft = std::min(FDirtyLeft, X);
    FDirtyRight = std::max(FDirtyRight, X);
    FDirtyTop = std::min(FDirtyTop, Y);
    FDirtyBottom = std::max(FDirtyBottom, Y);
    if ((++FChanges & 255) == 0 && TClock::now() >= FNextFlush)
      Flush();
  }

  TPaintBoxWidget FWidget;
  QRgb* const FPixels;
  const int FStride;
  // Empty while left > right.
  int FDirtyLeft = 1, FDirtyRight = 0, FDirtyTop = 0, FDirtyBottom = 0;
  unsigned FChanges = 0;
  TClock::time_point FNextFlush;
};

}  // namespace

namespace Backend {

std::unique_ptr<TPaintBoxPeer> CreatePaintBoxPeer(TPaintBox& PaintBox, TFormPeer& Parent) {
  return std::make_unique<TQtPaintBoxPeer>(PaintBox, ParentWidget(Parent));
}

}  // namespace Backend
