// Holds a file open as Windows lets no one else write it (no sharing), until a marker file
// goes: hold-file.exe FILE MARKER. It writes MARKER once FILE is held; status 1 if it cannot.
#include <windows.h>

int wmain(int Count, wchar_t** Arguments) {
  if (Count != 3)
    return 2;
  HANDLE Held = CreateFileW(Arguments[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (Held == INVALID_HANDLE_VALUE)
    return 1;
  HANDLE Marker = CreateFileW(Arguments[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (Marker == INVALID_HANDLE_VALUE)
    return 1;
  CloseHandle(Marker);
  while (GetFileAttributesW(Arguments[2]) != INVALID_FILE_ATTRIBUTES)
    Sleep(100);
  CloseHandle(Held);
  return 0;
}
