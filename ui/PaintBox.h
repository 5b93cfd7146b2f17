// The drawing area.
#pragma once

#include <memory>

#include "Canvas.h"
#include "Control.h"

// A drawing area: whatever is drawn on its canvas is kept and shown.
class TPaintBox : public TControl {
 public:
  using TControl::TControl;
  ~TPaintBox() override { Canvas->SetTarget(nullptr); }

 private:
  std::unique_ptr<TCanvas> FCanvas = std::make_unique<TCanvas>();
  std::unique_ptr<Backend::TPaintBoxPeer> FPeer;

 public:
  TCanvas* const Canvas = FCanvas.get();

  void CreatePeer(Backend::TFormPeer& FormPeer) override {
    FPeer = Backend::CreatePaintBoxPeer(*this, FormPeer);
    Canvas->SetTarget(FPeer.get());
  }

  void FlushDrawing() override {
    Canvas->ReportPixelsChanged();
    if (FPeer != nullptr)
      FPeer->FlushDrawing();
  }
};
