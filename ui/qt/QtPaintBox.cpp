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
    FWidget.update();
  }
  // Without handling any events.
  void PaintNow() override { FWidget.repaint(); }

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
