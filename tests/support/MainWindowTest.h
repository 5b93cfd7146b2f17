// A GoogleTest fixture: the main window shown on Qt for each test (TShownMainWindow), its
// window, button and drawing area found, else the test fails at once.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "ShownMainWindow.h"

class TMainWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    Main.emplace();
    Window = Main->Window;
    Button = Main->Button;
    Area = Main->Area;
    ASSERT_NE(Window, nullptr) << "no window of the main form's caption";
    ASSERT_NE(Button, nullptr) << "no Draw button";
    ASSERT_NE(Area, nullptr) << "no drawing area";
  }
  void TearDown() override { Main.reset(); }

  void ClickDraw() const { Main->ClickDraw(); }

  std::optional<TShownMainWindow> Main;
  QWidget* Window = nullptr;
  QPushButton* Button = nullptr;
  QWidget* Area = nullptr;
};
