// The fixture of the conformance suite: the main window made from its description and shown,
// found through the back end's driver, else the case fails at once; deleted after the case.
// A back end's own cases about the main window derive from it, reaching what their driver found
// through the driver's header.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "Application.h"
#include "Unit1.h"
#include "WindowDriver.h"
#include "WindowLayout.h"

class MainWindow : public testing::Test {
 protected:
  void SetUp() override {
    Driver = MakeWindowDriver();
    Application->CreateForm(TForm1Class, Form1);
    Form1->Show();
    Driver->ProcessEvents();
    ASSERT_TRUE(Driver->Attach(*Form1))
        << "no window \"" << WindowLayout::Caption << "\" with a Draw button";
    ASSERT_TRUE(Driver->Found(TWindowPart::Area)) << "no drawing area";
  }
  void TearDown() override {
    delete Form1;
    Form1 = nullptr;
    EXPECT_TRUE(Driver->WindowGone()) << "the form's window outlives the form";
  }

  // A description box in the back end's pixels, each value scaled on its own, as Windows does.
  TDriverRect ScaledBox(const WindowLayout::TBox& Box) const {
    return {Driver->Scaled(Box.Left), Driver->Scaled(Box.Top),
            Driver->Scaled(Box.Left) + Driver->Scaled(Box.Width),
            Driver->Scaled(Box.Top) + Driver->Scaled(Box.Height)};
  }

  // Handles events until Done() or Seconds have passed: whether Done() came.
  bool WaitFor(const std::function<bool()>& Done, int Seconds = 10) {
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(Seconds);
    while (!Done()) {
      if (std::chrono::steady_clock::now() > Deadline)
        return false;
      Driver->ProcessEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  // Pixels of the canvas that differ from the model's picture.
  int CanvasDifferences() const;
  // Pixels the drawing area shows on screen that differ from the model's picture, scaled to the
  // area's device pixels by nearest neighbour.
  int ScreenDifferences() const;

  std::unique_ptr<TWindowDriver> Driver;
};
