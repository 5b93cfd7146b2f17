// The Win32 back end: the drawing area. It keeps its picture in a 32-bit DIB section, shows
// what is drawn while the drawing goes on, and repaints from the DIB on every WM_PAINT.
#include <algorithm>

#include "PaintBox.h"
#include "Win32Peers.h"

namespace {

// A DIB pixel is 0x00RRGGBB; a TColor is 0x00BBGGRR.
constexpr std::uint32_t ToDib(TColor Color) {
  return (TColor{Red(Color)} << 16) | (TColor{Green(Color)} << 8) | Blue(Color);
}
constexpr TColor FromDib(std::uint32_t Pixel) {
  return RGBToColor((Pixel >> 16) & 0xFF, (Pixel >> 8) & 0xFF, Pixel & 0xFF);
}

class TWin32PaintBoxPeer : public Backend::TPaintBoxPeer {
 public:
  TWin32PaintBoxPeer(TPaintBox& PaintBox, HWND Parent)
      : FWidth(PaintBox.Width), FHeight(PaintBox.Height) {
    BITMAPINFO Info{};
    Info.bmiHeader.biSize = sizeof Info.bmiHeader;
    Info.bmiHeader.biWidth = FWidth;
    // Negative: top-down, so row y starts at y * width.
    Info.bmiHeader.biHeight = -FHeight;
    Info.bmiHeader.biPlanes = 1;
    Info.bmiHeader.biBitCount = 32;
    Info.bmiHeader.biCompression = BI_RGB;
    void* Bits = nullptr;
    FBitmap = CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
    FMemoryDC = CreateCompatibleDC(nullptr);
    if (FBitmap == nullptr || FMemoryDC == nullptr) {
      Release();
      throw Exception("cannot make the picture of " + PaintBox.Name + ": " +
                      Win32::LastErrorText());
    }
    FPixels = static_cast<std::uint32_t*>(Bits);
    FOldBitmap = SelectObject(FMemoryDC, FBitmap);

    FHandle =
        CreateWindowExW(0, Win32::PaintBoxClassName, L"", WS_CHILD | WS_VISIBLE, PaintBox.Left,
                        PaintBox.Top, FWidth, FHeight, Parent, nullptr, Win32::Instance(), this);
    if (FHandle == nullptr) {
      Release();
      throw Exception("cannot create the drawing area " + PaintBox.Name + ": " +
                      Win32::LastErrorText());
    }
  }

  ~TWin32PaintBoxPeer() override {
    SetWindowLongPtrW(FHandle, GWLP_USERDATA, 0);
    DestroyWindow(FHandle);
    Release();
  }

  // A 32-bit BI_RGB pixel is 0x00RRGGBB; its top byte is not used.
  TPixelMap PixelMap() override { return {FPixels, FWidth, FHeight, FWidth, 0}; }

  void Fill(TColor Color) override {
    std::fill_n(FPixels, FWidth * FHeight, ToDib(Color));
    PixelsSet();
  }

  TColor GetPixel(int X, int Y) const override {
    if (!FHasPicture)
      return clNone;
    return FromDib(FPixels[Y * FWidth + X]);
  }

  LRESULT WindowProc(UINT Message, WPARAM WParam, LPARAM LParam) {
    switch (Message) {
      case WM_ERASEBKGND:
        // Until the first drawing the class's brush paints the form's colour here.
        if (!FHasPicture)
          break;
        return 1;
      case WM_PAINT: {
        PAINTSTRUCT Paint;
        const HDC Target = BeginPaint(FHandle, &Paint);
        if (FHasPicture) {
          const RECT& R = Paint.rcPaint;
          BitBlt(Target, R.left, R.top, R.right - R.left, R.bottom - R.top, FMemoryDC, R.left,
                 R.top, SRCCOPY);
        }
        EndPaint(FHandle, &Paint);
        return 0;
      }
    }
    return DefWindowProcW(FHandle, Message, WParam, LParam);
  }

  HWND Handle() const { return FHandle; }

 protected:
  void Invalidate() override {
    FHasPicture = true;
    InvalidateRect(FHandle, nullptr, FALSE);
  }
  // WM_PAINT is sent to this window alone, and no message is taken from the queue.
  void Repaint() override {
    UpdateWindow(FHandle);
    GdiFlush();
  }

 private:
  void Release() {
    if (FMemoryDC != nullptr) {
      if (FOldBitmap != nullptr)
        SelectObject(FMemoryDC, FOldBitmap);
      DeleteDC(FMemoryDC);
    }
    if (FBitmap != nullptr)
      DeleteObject(FBitmap);
    FMemoryDC = nullptr;
    FBitmap = nullptr;
  }

  const int FWidth;
  const int FHeight;
  HBITMAP FBitmap = nullptr;
  HDC FMemoryDC = nullptr;
  HGDIOBJ FOldBitmap = nullptr;
  std::uint32_t* FPixels = nullptr;
  HWND FHandle = nullptr;
  bool FHasPicture = false;
};

}  // namespace

namespace Win32 {

LRESULT CALLBACK PaintBoxWindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  return PeerWindowProc<TWin32PaintBoxPeer>(Window, Message, WParam, LParam);
}

}  // namespace Win32

namespace Backend {

std::unique_ptr<TPaintBoxPeer> CreatePaintBoxPeer(TPaintBox& PaintBox, TFormPeer& Parent) {
  return std::make_unique<TWin32PaintBoxPeer>(PaintBox, FormHolder(Parent).Handle());
}

}  // namespace Backend
