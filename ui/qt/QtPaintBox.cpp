// The Qt 6 back end: the drawing area. It keeps its picture in an image, shows what is
// drawn while the drawing goes on, and repaints from the image whenever asked.
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <cstdint>

#include "AccessibleText.h"
#include "PaintBox.h"
#include "QtPeers.h"

namespace {

// Format_RGB32 is 0xffRRGGBB.
constexpr std::uint32_t Opaque = 0xFF000000;

class TPaintBoxWidget : public QWidget {
 public:
  TPaintBoxWidget(int Width, int Height, QWidget* Parent)
      : QWidget(Parent), Picture(Width, Height, QImage::Format_RGB32) {
    SetAccessibleRole(*this, QAccessible::Graphic);
    setAccessibleName(QString::fromStdString(AccessibleText::PictureName(false)));
  }

  QImage Picture;
  // Until the first drawing the area paints nothing: the form's background shows.
  bool HasPicture = false;
  // The picture has changed since it was last scaled.
  bool ScaledIsStale = true;

 protected:
  void paintEvent(QPaintEvent* Event) override {
    if (!HasPicture)
      return;
    QPainter Painter(this);
    if (size() == Picture.size()) {
      Painter.drawImage(Event->rect(), Picture, Event->rect());
      return;
    }
    // Laid out smaller to fit the screen: the picture at the area's device pixels.
    const qreal Ratio = devicePixelRatioF();
    const QSize Shown(qRound(width() * Ratio), qRound(height() * Ratio));
    if (Scaled.size() != Shown || ScaledIsStale)
      ScalePicture(Shown, Ratio);
    Painter.drawImage(QPointF(0, 0), Scaled);
  }

 private:
  // Device pixel (x, y) shows picture pixel (x * width / shown width, y * height / shown
  // height): each picture pixel a block of whole device pixels, the same colour throughout.
  void ScalePicture(QSize Shown, qreal Ratio) {
    Scaled = QImage(Shown, QImage::Format_RGB32);
    for (int Y = 0; Y < Shown.height(); ++Y) {
      const auto* Source = reinterpret_cast<const QRgb*>(
          Picture.constScanLine(Y * Picture.height() / Shown.height()));
      auto* Row = reinterpret_cast<QRgb*>(Scaled.scanLine(Y));
      for (int X = 0; X < Shown.width(); ++X)
        Row[X] = Source[X * Picture.width() / Shown.width()];
    }
    Scaled.setDevicePixelRatio(Ratio);
    ScaledIsStale = false;
  }

  QImage Scaled;
};

class TQtPaintBoxPeer : public Backend::TPaintBoxPeer {
 public:
  TQtPaintBoxPeer(TPaintBox& PaintBox, QWidget* Parent)
      : FWidget(PaintBox.Width, PaintBox.Height, Parent),
        FPixels(reinterpret_cast<QRgb*>(FWidget.Picture.bits())),
        FStride(static_cast<int>(FWidget.Picture.bytesPerLine() / sizeof(QRgb))) {
    SetDesignBox(FWidget, PaintBox.Left, PaintBox.Top, PaintBox.Width, PaintBox.Height);
  }

  TPixelMap PixelMap() override {
    return {FPixels, FWidget.Picture.width(), FWidget.Picture.height(), FStride, Opaque};
  }

  void Fill(TColor Color) override {
    FWidget.Picture.fill(PixelOf(Color, Opaque));
    PixelsChanged();
  }

  TColor GetPixel(int X, int Y) const override {
    if (!FWidget.HasPicture)
      return clNone;
    return ColorOfPixel(FPixels[Y * FStride + X]);
  }

 protected:
  void SchedulePaint() override {
    if (!FWidget.HasPicture)
      FWidget.setAccessibleName(QString::fromStdString(AccessibleText::PictureName(true)));
    FWidget.HasPicture = true;
    FWidget.ScaledIsStale = true;
    FWidget.update();
  }
  // Without handling any events.
  void PaintNow() override {
    FWidget.ScaledIsStale = true;
    FWidget.repaint();
  }

 private:
  TPaintBoxWidget FWidget;
  QRgb* const FPixels;
  const int FStride;
};

}  // namespace

namespace Backend {

std::unique_ptr<TPaintBoxPeer> CreatePaintBoxPeer(TPaintBox& PaintBox, TFormPeer& Parent) {
  return std::make_unique<TQtPaintBoxPeer>(PaintBox, ParentWidget(Parent));
}

}  // namespace Backend
