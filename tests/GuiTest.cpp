// What only the Qt back end has of the main window, beside the conformance suite
// (conformance/MainWindowCases.cpp) that this program runs on the offscreen platform through
// TQtWindowDriver: the icon, the app id, the colour each escape step is drawn in.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QWidget>

#include "KnownSamples.h"
#include "MainWindowFixture.h"
#include "ModelPicture.h"
#include "QtWindowDriver.h"
#include "Unit1.h"
#include "WindowLayout.h"

namespace {

class QtMainWindow : public MainWindow {};

// The application icon, in all its sizes.
TEST_F(QtMainWindow, HasTheApplicationIconInAllItsSizes) {
  const QList<QSize> IconSizes = QtWindowOf(*Driver).Window->windowIcon().availableSizes();
  for (const int Size : WindowLayout::IconSizes)
    EXPECT_TRUE(IconSizes.contains(QSize(Size, Size))) << "no " << Size << " px icon";
}

// Wayland compositors find a window's icon through its app id, which must be the name of the
// desktop entry that is installed, without ".desktop".
TEST(DesktopEntry, TheAppIdIsTheDesktopEntrysName) {
  const QString Name = QGuiApplication::desktopFileName();
  EXPECT_EQ(Name.toStdString(), "org.juliaset.juliaset");
  EXPECT_TRUE(QFileInfo::exists(QStringLiteral(JULIASET_SOURCE_DIR "/resources/linux/") + Name +
                                QStringLiteral(".desktop")))
      << "no resources/linux/" << Name.toStdString() << ".desktop";
}

TEST(EscapeColor, RampRepeatsEvery51Steps) {
  for (const TShade& Shade : BlueRamp) {
    EXPECT_EQ(EscapeColor(Shade.Step), TColor(Shade.Blue) << 16) << "step " << Shade.Step;
    EXPECT_EQ(EscapeColor(Shade.Step), ModelPicture::BlueOfStep(Shade.Step));
  }
}

}  // namespace
