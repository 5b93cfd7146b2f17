// The Win32 back end: what screen readers are told. The drawing area answers WM_GETOBJECT with
// an IAccessible (MSAA) of role graphic and its name, and with a UI Automation provider of
// control type image (Narrator); a form says "Draw finished." through an alert object and
// WinEvent (MSAA) and a UI Automation notification. oleacc, oleaut32 and uiautomationcore are
// looked up when first needed, from the system folder, so that the program starts without them.
#include <oleacc.h>
// The interfaces only: MinGW's uiautomationcoreapi.h does not compile as C++.
#include <uiautomationcore.h>

#include <optional>
#include <string>
#include <utility>

#include "Win32Peers.h"

namespace {

// Null means that the DLL or the function is not there. The library is not freed again, so an
// address found stays valid for as long as the process runs.
template <class TFunction>
TFunction* SystemFunction(const wchar_t* Dll, const char* Name) {
  const HMODULE Module = LoadLibraryExW(Dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (Module == nullptr)
    return nullptr;
  // Nothing checks TFunction against the real function: its parameters and calling convention must
  // match exactly. The step through void* avoids the warning GCC can give for a cast between
  // unlike function types.
  return reinterpret_cast<TFunction*>(reinterpret_cast<void*>(GetProcAddress(Module, Name)));
}

using TCreateStdAccessibleObject = HRESULT WINAPI(HWND, LONG, REFIID, void**);
using TLresultFromObject = LRESULT WINAPI(REFIID, WPARAM, LPUNKNOWN);
using TSysAllocString = BSTR WINAPI(const OLECHAR*);
using TSysFreeString = void WINAPI(BSTR);
using TUiaReturnRawElementProvider = LRESULT WINAPI(HWND, WPARAM, LPARAM,
                                                    IRawElementProviderSimple*);
using TUiaHostProviderFromHwnd = HRESULT WINAPI(HWND, IRawElementProviderSimple**);
// Windows 10 1709; not in MinGW's headers.
using TUiaRaiseNotificationEvent = HRESULT WINAPI(IRawElementProviderSimple*, int, int, BSTR, BSTR);
constexpr int NotificationKindActionCompleted = 2;
// UI Automation's numbers, from its API headers.
constexpr LONG UiaRootObjectId = -25;
constexpr PROPERTYID UiaNameProperty = 30005;
constexpr PROPERTYID UiaControlTypeProperty = 30003;
constexpr LONG UiaImageControlType = 50006;
// Said after what is being said now: politely.
constexpr int NotificationProcessingCurrentThenMostRecent = 4;

// Each pointer is looked up on its own, so some can be null while others are set, for example on a
// Windows that has UI Automation but no notification event.
struct TAccessibilityApi {
  TCreateStdAccessibleObject* CreateStdAccessibleObject =
      SystemFunction<TCreateStdAccessibleObject>(L"oleacc.dll", "CreateStdAccessibleObject");
  TLresultFromObject* LresultFromObject =
      SystemFunction<TLresultFromObject>(L"oleacc.dll", "LresultFromObject");
  TSysAllocString* SysAllocString =
      SystemFunction<TSysAllocString>(L"oleaut32.dll", "SysAllocString");
  TSysFreeString* SysFreeString = SystemFunction<TSysFreeString>(L"oleaut32.dll", "SysFreeString");
  TUiaReturnRawElementProvider* UiaReturnRawElementProvider =
      SystemFunction<TUiaReturnRawElementProvider>(L"uiautomationcore.dll",
                                                   "UiaReturnRawElementProvider");
  TUiaHostProviderFromHwnd* UiaHostProviderFromHwnd =
      SystemFunction<TUiaHostProviderFromHwnd>(L"uiautomationcore.dll", "UiaHostProviderFromHwnd");
  TUiaRaiseNotificationEvent* UiaRaiseNotificationEvent =
      SystemFunction<TUiaRaiseNotificationEvent>(L"uiautomationcore.dll",
                                                 "UiaRaiseNotificationEvent");

  // What an answer through MSAA calls. SysFreeString is not needed for it, because the client that
  // receives a name frees it. AnswerMsaa checks this before it makes a TNamedAccessible, so
  // get_accName can call SysAllocString without a test.
  bool HasMsaa() const {
    return CreateStdAccessibleObject != nullptr && LresultFromObject != nullptr &&
           SysAllocString != nullptr;
  }
};

// The static is built on the first call, which is when the DLLs are loaded, and later calls reuse
// it. A function missing then stays null until the program ends.
const TAccessibilityApi& Api() {
  static const TAccessibilityApi Loaded;
  return Loaded;
}

// The reference count of an object handed to clients: it goes with the last reference.
template <class TInterface>
class TCounted : public TInterface {
 public:
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++FReferences); }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is copied to a local because the object, FReferences included, is gone after the
    // delete, and the result is still to be returned.
    const long Left = --FReferences;
    if (Left == 0)
      delete this;
    return static_cast<ULONG>(Left);
  }

 protected:
  // Virtual, so that the delete in Release runs the derived destructor; protected, so that outside
  // code has to go through Release.
  virtual ~TCounted() = default;

 private:
  // The first reference belongs to whoever called new. In AnswerMsaa the count starts at 1, a
  // reference taken for the client makes it 2, and the Release there brings it back to 1: the
  // object then lives until the client lets go.
  long FReferences = 1;
};

// The system's object for a window, with the name and role of ours: everything else (its
// place, state, parent, focus) is the system's. The name is the window's text as it is when
// asked (a client keeps the object), or a text given once.
class TNamedAccessible final : public TCounted<IAccessible> {
 public:
  // Takes over the caller's reference to Standard: there is no AddRef here, and the destructor
  // releases it. With NamedBy set, Name is not used; with NamedBy null, Name is the answer.
  TNamedAccessible(IAccessible* Standard, HWND NamedBy, std::wstring Name, long Role)
      : FStandard(Standard), FNamedBy(NamedBy), FName(std::move(Name)), FRole(Role) {}

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID Id, void** Out) override {
    if (Out == nullptr)
      return E_POINTER;
    if (IsEqualIID(Id, IID_IUnknown) || IsEqualIID(Id, IID_IDispatch) ||
        IsEqualIID(Id, IID_IAccessible)) {
      *Out = static_cast<IAccessible*>(this);
      // The pointer handed out is a reference of its own, which the client releases.
      AddRef();
      return S_OK;
    }
    // IOleWindow and IEnumVARIANT: the system's object's, for clients that find the window.
    return FStandard->QueryInterface(Id, Out);
  }

  // IDispatch: clients use the interface's methods.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* Count) override {
    *Count = 0;
    // No type information, in keeping with the E_NOTIMPL of the three methods that follow.
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT Child, BSTR* Name) override {
    // A question about a child, not the window itself, goes to the system's object.
    if (!IsSelf(Child))
      return FStandard->get_accName(Child, Name);
    std::wstring Text = FName;
    if (FNamedBy != nullptr) {
      // One more than the length, for the terminating null that GetWindowTextW writes. It returns
      // the count without the null, and the resize cuts the string to that: a text of 7 characters
      // gets a buffer of 8 and ends at 7. An empty text gives a buffer of 1 and an empty name.
      Text.assign(static_cast<std::size_t>(GetWindowTextLengthW(FNamedBy)) + 1, L'\0');
      Text.resize(static_cast<std::size_t>(
          GetWindowTextW(FNamedBy, Text.data(), static_cast<int>(Text.size()))));
    }
    *Name = Api().SysAllocString(Text.c_str());
    // The string now belongs to the client, which frees it.
    return *Name != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT Child, VARIANT* Role) override {
    if (!IsSelf(Child))
      return FStandard->get_accRole(Child, Role);
    *Role = VARIANT{};
    // The type tag tells the client to read lVal; a role given as a number is one of the
    // ROLE_SYSTEM constants.
    Role->vt = VT_I4;
    Role->lVal = FRole;
    return S_OK;
  }
  // From here to accDoDefaultAction the calls pass through with arguments and result unchanged,
  // also when they ask about the window itself.
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** Parent) override {
    return FStandard->get_accParent(Parent);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* Count) override {
    return FStandard->get_accChildCount(Count);
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT Child, IDispatch** Out) override {
    return FStandard->get_accChild(Child, Out);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT Child, BSTR* Value) override {
    return FStandard->get_accValue(Child, Value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT Child, BSTR* Description) override {
    return FStandard->get_accDescription(Child, Description);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT Child, VARIANT* State) override {
    return FStandard->get_accState(Child, State);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT Child, BSTR* Help) override {
    return FStandard->get_accHelp(Child, Help);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* File, VARIANT Child, long* Topic) override {
    return FStandard->get_accHelpTopic(File, Child, Topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT Child, BSTR* Shortcut) override {
    return FStandard->get_accKeyboardShortcut(Child, Shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* Focus) override {
    return FStandard->get_accFocus(Focus);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* Selection) override {
    return FStandard->get_accSelection(Selection);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT Child, BSTR* Action) override {
    return FStandard->get_accDefaultAction(Child, Action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(long Flags, VARIANT Child) override {
    return FStandard->accSelect(Flags, Child);
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* Left, long* Top, long* Width, long* Height,
                                        VARIANT Child) override {
    return FStandard->accLocation(Left, Top, Width, Height, Child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long Direction, VARIANT Start, VARIANT* End) override {
    return FStandard->accNavigate(Direction, Start, End);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long X, long Y, VARIANT* Child) override {
    return FStandard->accHitTest(X, Y, Child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT Child) override {
    return FStandard->accDoDefaultAction(Child);
  }
  // Not passed on: a client cannot set the name, which comes from FNamedBy or FName alone.
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  // Gives back the reference taken over in the constructor. Being private, it runs only through
  // Release.
  ~TNamedAccessible() override { FStandard->Release(); }
  // Both parts must match: a VARIANT of another type, such as VT_EMPTY, does not count as the
  // window itself and is passed to the system's object.
  static bool IsSelf(const VARIANT& Child) {
    return Child.vt == VT_I4 && Child.lVal == CHILDID_SELF;
  }

  // Owned: one reference, held for the whole life of this object.
  IAccessible* const FStandard;
  // Null when the name is the fixed text in FName.
  const HWND FNamedBy;
  const std::wstring FName;
  const long FRole;
};

// For Narrator: the drawing area as an image named by its window's text; the rest is the
// window's.
class TImageProvider final : public TCounted<IRawElementProviderSimple> {
 public:
  explicit TImageProvider(HWND Window) : FWindow(Window) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID Id, void** Out) override {
    if (Out == nullptr)
      return E_POINTER;
    // Unlike TNamedAccessible, this object has nothing to pass other interfaces on to, so it
    // refuses them, with Out set to null as COM requires.
    if (IsEqualIID(Id, IID_IUnknown) || IsEqualIID(Id, IID_IRawElementProviderSimple)) {
      *Out = static_cast<IRawElementProviderSimple*>(this);
      AddRef();
      return S_OK;
    }
    *Out = nullptr;
    return E_NOINTERFACE;
  }

  // The provider lives in the process that owns the window. UseComThreading makes UI Automation
  // keep to COM's threading rules, so an object of a single-threaded apartment is called on that
  // apartment's thread.
  HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* Options) override {
    *Options = static_cast<ProviderOptions>(ProviderOptions_ServerSideProvider |
                                            ProviderOptions_UseComThreading);
    return S_OK;
  }
  // Null with S_OK is the regular way to say that a control pattern is not supported; an error
  // code would say that the call failed.
  HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID, IUnknown** Pattern) override {
    *Pattern = nullptr;
    return S_OK;
  }
  // Answers for two properties. For others the value stays VT_EMPTY, which tells UI Automation
  // that this provider has nothing to say, so that it can turn to the host provider.
  HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID Property, VARIANT* Value) override {
    *Value = VARIANT{};
    if (Property == UiaNameProperty) {
      // Sized and cut as in get_accName. The text is read at each request, so a provider that a
      // client keeps follows a change of the window's text.
      std::wstring Name(static_cast<std::size_t>(GetWindowTextLengthW(FWindow)) + 1, L'\0');
      Name.resize(static_cast<std::size_t>(
          GetWindowTextW(FWindow, Name.data(), static_cast<int>(Name.size()))));
      Value->vt = VT_BSTR;
      Value->bstrVal = Api().SysAllocString(Name.c_str());
    } else if (Property == UiaControlTypeProperty) {
      Value->vt = VT_I4;
      Value->lVal = UiaImageControlType;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** Host) override {
    *Host = nullptr;
    // The window's own provider supplies what this one leaves out, such as its place on the
    // screen. Without the function the host stays null.
    return Api().UiaHostProviderFromHwnd != nullptr ? Api().UiaHostProviderFromHwnd(FWindow, Host)
                                                    : S_OK;
  }

 private:
  ~TImageProvider() override = default;

  const HWND FWindow;
};

// Wraps the system's object for the window's client area and packs it into the result of
// WM_GETOBJECT. WParam has to be the message's own, as LresultFromObject needs it. Failure is a
// negative result, either the -1 here or an error code from LresultFromObject, so callers test the
// sign.
LRESULT AnswerMsaa(HWND Window, WPARAM WParam, HWND NamedBy, const std::wstring& Name, long Role) {
  const TAccessibilityApi& A = Api();
  IAccessible* Standard = nullptr;
  if (!A.HasMsaa() || FAILED(A.CreateStdAccessibleObject(Window, OBJID_CLIENT, IID_IAccessible,
                                                         reinterpret_cast<void**>(&Standard))))
    return -1;
  // Standard's reference passes to Named, so it is not released here.
  auto* Named = new TNamedAccessible(Standard, NamedBy, Name, Role);
  const LRESULT Result = A.LresultFromObject(IID_IAccessible, WParam, Named);
  // Drops the reference from new. If LresultFromObject kept none, this deletes Named, and
  // Standard's reference goes with it.
  Named->Release();
  return Result;
}

}  // namespace

namespace Win32 {

// Answers two of the objects WM_GETOBJECT can ask for: the client area for MSAA and the root
// object for UI Automation. An empty optional means that no answer was made, either because
// another object was asked for or because the MSAA attempt failed.
std::optional<LRESULT> AnswerImageObject(HWND Window, WPARAM WParam, LPARAM LParam) {
  // The id is a signed 32-bit number, but a 64-bit LParam can carry it without its sign: -25 may
  // arrive as 0x00000000FFFFFFE7. Cutting it to 32 bits and reading those as signed gives -25
  // again, where a direct comparison would fail.
  const auto Object = static_cast<LONG>(static_cast<DWORD>(LParam));
  if (Object == OBJID_CLIENT) {
    const LRESULT Result = AnswerMsaa(Window, WParam, Window, {}, ROLE_SYSTEM_GRAPHIC);
    if (Result >= 0)
      return Result;
  } else if (Object == UiaRootObjectId && Api().UiaReturnRawElementProvider != nullptr) {
    auto* Provider = new TImageProvider(Window);
    const LRESULT Result = Api().UiaReturnRawElementProvider(Window, WParam, LParam, Provider);
    // Drops the reference from new; UI Automation holds its own for as long as it uses the
    // provider.
    Provider->Release();
    return Result;
  }
  return std::nullopt;
}

// The other half of Announce: a client that received the alert event asks for AnnouncementObjectId
// and gets an object with the text as its name. NamedBy is null here, so the name is Text and not
// the window's title. While Text is empty there is no alert to describe.
std::optional<LRESULT> AnswerAnnouncementObject(HWND Window, WPARAM WParam, LPARAM LParam,
                                                const std::wstring& Text) {
  if (static_cast<LONG>(static_cast<DWORD>(LParam)) != AnnouncementObjectId || Text.empty())
    return std::nullopt;
  const LRESULT Result = AnswerMsaa(Window, WParam, nullptr, Text, ROLE_SYSTEM_ALERT);
  if (Result < 0)
    return std::nullopt;
  return Result;
}

// The alert event carries no text, only the object's id. A client comes back with WM_GETOBJECT to
// read it, so the text that the window gives AnswerAnnouncementObject must be in place before this
// call. The UI Automation part follows on its own and carries Text itself; where it is not
// available, the alert has still been sent.
void Announce(HWND Window, const std::wstring& Text) {
  // MSAA screen readers say an alert's name.
  NotifyWinEvent(EVENT_SYSTEM_ALERT, Window, AnnouncementObjectId, CHILDID_SELF);
  const TAccessibilityApi& A = Api();
  if (A.UiaRaiseNotificationEvent == nullptr || A.UiaHostProviderFromHwnd == nullptr ||
      A.SysFreeString == nullptr)
    return;
  // The notification needs a provider as its source, and the window's standard one serves.
  IRawElementProviderSimple* Host = nullptr;
  if (FAILED(A.UiaHostProviderFromHwnd(Window, &Host)) || Host == nullptr)
    return;
  const BSTR Display = A.SysAllocString(Text.c_str());
  // Names the kind of notification for clients, so that they can tell it from others; Display is
  // the text to be spoken.
  const BSTR Activity = A.SysAllocString(L"juliaset.finished");
  A.UiaRaiseNotificationEvent(Host, NotificationKindActionCompleted,
                              NotificationProcessingCurrentThenMostRecent, Display, Activity);
  // Both strings and the host reference remain this function's own after the call, so they are
  // released here.
  A.SysFreeString(Display);
  A.SysFreeString(Activity);
  Host->Release();
}

}  // namespace Win32
