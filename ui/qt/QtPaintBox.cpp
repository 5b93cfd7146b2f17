// The Qt 6 back end: the drawing area. It keeps its picture in an image, shows what is
// drawn while the drawing goes on, and repaints from the image whenever asked.
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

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

  // Format_RGB32 is 0xffRRGGBB.
  TPixelMap PixelMap() override {
    return {FPixels, FWidget.Picture.width(), FWidget.Picture.height(), FStride, 0xFF000000};
  }

  void Fill(TColor Color) override {
    FWidget.Picture.fill(ToRgb(Color));
    PixelsSet();
  }

  // Where the changes are is not kept: a flush repaints the whole area from the image.
  void PixelsSet() override {
    FWidget.HasPicture = true;
    if (!FDirty) {
      // The first change since the last flush: the loop paints whatever is left over
      // once it runs again, and a long drawing is flushed as it goes.
      FWidget.update();
      FDirty = true;
      FNextFlush = TClock::now() + FlushInterval;
      return;
    }
    if (TClock::now() >= FNextFlush)
      Flush();
  }

  TColor GetPixel(int X, int Y) const override {
    if (!FWidget.HasPicture)
      return clNone;
    const QRgb Rgb = FPixels[Y * FStride + X];
    return RGBToColor(qRed(Rgb), qGreen(Rgb), qBlue(Rgb));
  }

  void SetFocus() override {}

  // Shows the changes now, without handling any events.
  void Flush() override {
    if (!FDirty)
      return;
    FDirty = false;
    FWidget.repaint();
  }

 private:
  static QRgb ToRgb(TColor Color) { return qRgb(Red(Color), Green(Color), Blue(Color)); }

  TPaintBoxWidget FWidget;
  QRgb* const FPixels;
  const int FStride;
  bool FDirty = false;
  TClock::time_point FNextFlush;
};

}  // namespace

namespace Backend {

std::unique_ptr<TPaintBoxPeer> CreatePaintBoxPeer(TPaintBox& PaintBox, TFormPeer& Parent) {
  return std::make_unique<TQtPaintBoxPeer>(PaintBox, ParentWidget(Parent));
}

}  // namespace Backend
