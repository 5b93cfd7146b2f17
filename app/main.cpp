// juliaset: the process entry and main body.
#include "Unit1.h"

int main() {
  Application->Initialize();
  Application->CreateForm(TForm1Class, Form1);
  Application->Run();
  return 0;
}
