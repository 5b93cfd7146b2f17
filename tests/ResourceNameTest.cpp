// A form's resource is named after its class in ASCII capitals, whatever the locale: under a
// Turkish one the C library's upper case of 'i' is a dotted capital.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

#include "Form.h"
#include "FormClass.h"

namespace {

struct TNameCase {
  const char* ClassName;
  const char* Resource;
};

const TNameCase Cases[] = {
    {"TForm1", "TFORM1"},
    {"TThrowingForm", "TTHROWINGFORM"},
    {"Tiiz_09", "TIIZ_09"},
    // Bytes beyond ASCII (here UTF-8 for "ı" and "ş") stay as they are.
    {"T\xc4\xb1\xc5\x9f", "T\xc4\xb1\xc5\x9f"},
};

TEST(ResourceName, IsTheClassNameInAsciiCapitalsInEveryLocale) {
  // tr_TR.ISO-8859-9 is made in the build tree (LOCPATH) for this test.
  for (const char* Locale : {"C", "tr_TR.ISO-8859-9"}) {
    const char* LocPath = std::getenv("LOCPATH");
    ASSERT_NE(std::setlocale(LC_ALL, Locale), nullptr)
        << "no locale " << Locale << " (LOCPATH " << (LocPath ? LocPath : "unset") << ")";
    for (const TNameCase& Case : Cases)
      EXPECT_EQ(TFormClassTable<TForm>(Case.ClassName, {}, {}).ResourceName(), Case.Resource)
          << Case.ClassName << " under " << Locale;
  }
  std::setlocale(LC_ALL, "C");
}

}  // namespace
