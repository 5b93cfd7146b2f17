// One session as a user has it, for memory checkers: start, press Draw, close the window.
// Exits 0 when the picture was drawn and the loop ended by the close.
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>

#include "Application.h"
#include "ModelPicture.h"
#include "ShownMainWindow.h"
#include "Unit1.h"

int main() {
  const TApplicationModule ApplicationModule;
  Application->Initialize();
  const TShownMainWindow Shown;
  if (Shown.Button == nullptr) {
    std::puts("no Draw button");
    return 1;
  }
  QTimer::singleShot(0, [&] {
    QTest::mouseClick(Shown.Button, Qt::LeftButton);
    Form1->Close();
  });
  Application->Run();
  // Sample (1, 1) escapes at the first step.
  const bool Drawn = Form1->PaintBox1->Canvas->GetPixel(1, 1) == ModelPicture::BlueOfStep(1);
  std::puts(Drawn ? "drawn" : "not drawn");
  return Drawn ? 0 : 1;
}
