#include "Accessibility.h"

#include "Text.h"

#include <oleacc.h>

#include <string>
#include <vector>

namespace {

// One annotation of a control: a text property, or its role.
struct TAnnotation {
    HWND Control;
    const MSAAPROPID* Property;
    std::wstring Text;
    bool operator==(const TAnnotation&) const = default;
};

bool Asked = false;
bool ComStarted = false;
// COM's DLL, loaded from the system's folder when an assistive technology first asks: an
// import would map it, and the DLLs it needs, before the window first shows.
HMODULE Ole32 = nullptr;
IAccPropServices* Services = nullptr;
// The annotations made before any assistive technology asked, each control's latest.
std::vector<TAnnotation> Pending;

void Apply(const TAnnotation& annotation)
{
    if (!Services)
        return;
    if (annotation.Property == &PROPID_ACC_ROLE) {
        VARIANT role = {};
        role.vt = VT_I4;
        role.lVal = ROLE_SYSTEM_PROGRESSBAR;
        Services->SetHwndProp(annotation.Control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_ROLE,
                              role);
    } else {
        Services->SetHwndPropStr(annotation.Control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                 *annotation.Property, annotation.Text.c_str());
    }
}

void Annotate(TAnnotation annotation)
{
    if (Asked) {
        Apply(annotation);
        return;
    }
    for (TAnnotation& pending : Pending) {
        if (pending.Control == annotation.Control && pending.Property == annotation.Property) {
            pending.Text = std::move(annotation.Text);
            return;
        }
    }
    Pending.push_back(std::move(annotation));
}

// A function of ole32.dll, nullptr if it is not loaded or lacks it.
template <class TFunction>
TFunction Ole32Function(const char* name)
{
    if (!Ole32)
        return nullptr;
    return reinterpret_cast<TFunction>(reinterpret_cast<void (*)()>(GetProcAddress(Ole32, name)));
}

} // namespace

void SetAccessibleName(HWND control, std::string_view name)
{
    Annotate({control, &PROPID_ACC_NAME, Wide(name)});
}

void SetAccessibleValue(HWND control, std::string_view value)
{
    Annotate({control, &PROPID_ACC_VALUE, Wide(value)});
    NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, control, OBJID_CLIENT, CHILDID_SELF);
}

void SetProgressBarRole(HWND control)
{
    Annotate({control, &PROPID_ACC_ROLE, {}});
}

void AccessibilityAsked()
{
    if (Asked)
        return;
    Asked = true;
    if (!Ole32)
        Ole32 = LoadLibraryExW(L"ole32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    const auto initialize = Ole32Function<decltype(&CoInitializeEx)>("CoInitializeEx");
    const auto create = Ole32Function<decltype(&CoCreateInstance)>("CoCreateInstance");
    ComStarted = initialize && SUCCEEDED(initialize(nullptr, COINIT_APARTMENTTHREADED));
    void* services = nullptr;
    if (create
        && SUCCEEDED(create(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices, &services)))
        Services = static_cast<IAccPropServices*>(services);
    for (const TAnnotation& annotation : Pending)
        if (IsWindow(annotation.Control))
            Apply(annotation);
    Pending.clear();
}

void ReleaseAccessibility()
{
    if (Services)
        Services->Release();
    Services = nullptr;
    if (ComStarted) {
        if (const auto uninitialize = Ole32Function<decltype(&CoUninitialize)>("CoUninitialize"))
            uninitialize();
    }
    ComStarted = false;
    Asked = false;
    Pending.clear();
}
