// The web back end: the drawing area. It keeps its picture in the program's memory, shows it on
// a canvas while a drawing goes on, and the page keeps a copy to repaint from whenever it must.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "AccessibleText.h"
#include "PaintBox.h"
#include "WebPeers.h"

namespace {

EM_JS(int, JsCreatePaintBox,
      (int Form, int Left, int Top, int Width, int Height, const char* EmptyName, const char* Name),
      {
        return JuliasetPage.createPaintBox(Form, Left, Top, Width, Height, UTF8ToString(EmptyName),
                                           UTF8ToString(Name));
      });
EM_JS(void, JsPaint, (int PaintBox, const std::uint32_t* Pixels),
      { JuliasetPage.paint(PaintBox, Pixels); });
EM_ASYNC_JS(void, JsYieldToBrowser, (), { await JuliasetPage.yieldToBrowser(); });

// 0xffRRGGBB, the picture's own format.
constexpr std::uint32_t Opaque = 0xFF000000;

class TWebPaintBoxPeer : public Backend::TPaintBoxPeer {
 public:
  TWebPaintBoxPeer(TPaintBox& PaintBox, int Form)
      : FWidth(PaintBox.Width),
        FHeight(PaintBox.Height),
        FPixels(static_cast<std::size_t>(FWidth) * FHeight, Opaque),
        FBytes(FPixels.size()),
        FElement(JsCreatePaintBox(Form, PaintBox.Left, PaintBox.Top, FWidth, FHeight,
                                  AccessibleText::PictureName(false).c_str(),
                                  AccessibleText::PictureName(true).c_str())) {}
  ~TWebPaintBoxPeer() override {
    WebBackend::ForgetPaintBox(*this);
    WebBackend::RemoveElement(FElement);
  }

  TPixelMap PixelMap() override { return {FPixels.data(), FWidth, FHeight, FWidth, Opaque}; }

  void Fill(TColor Color) override {
    std::fill(FPixels.begin(), FPixels.end(), PixelOf(Color, Opaque));
    PixelsChanged();
  }

  TColor GetPixel(int X, int Y) const override {
    if (!FHasPicture)
      return clNone;
    return ColorOfPixel(FPixels[static_cast<std::size_t>(Y) * FWidth + X]);
  }

 protected:
  void SchedulePaint() override {
    FHasPicture = true;
    WebBackend::SchedulePaint(*this);
  }

  // Hands the page the picture as bytes red, green, blue, alpha, and lets the browser put it on
  // screen before the drawing goes on.
  void PaintNow() override {
    for (std::size_t I = 0; I < FPixels.size(); ++I) {
      const std::uint32_t P = FPixels[I];
      FBytes[I] = (P & 0xFF00FF00) | ((P >> 16) & 0xFF) | ((P & 0xFF) << 16);
    }
    JsPaint(FElement, FBytes.data());
    JsYieldToBrowser();
  }

 private:
  const int FWidth;
  const int FHeight;
  std::vector<std::uint32_t> FPixels;
  // The picture as the page takes it: in memory, red first.
  std::vector<std::uint32_t> FBytes;
  const int FElement;
  // Until the first drawing the area shows nothing of its own: the window's background.
  bool FHasPicture = false;
};

}  // namespace

namespace Backend {

std::unique_ptr<TPaintBoxPeer> CreatePaintBoxPeer(TPaintBox& PaintBox, TFormPeer& Parent) {
  return std::make_unique<TWebPaintBoxPeer>(PaintBox, WebBackend::FormElement(Parent));
}

}  // namespace Backend
