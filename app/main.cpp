// juliaset: the process entry and main body.
#include "Application.h"
#include "Unit1.h"

int main() {
  // Application lives as long as this: when main returns, the main window and the
  // connection to the windowing system go with it.
  const TApplicationModule ApplicationModule;
  Application->Initialize();
  Application->CreateForm(TForm1Class, Form1);
  Application->Run();
  return 0;
}
