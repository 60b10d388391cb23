#include "Accessibility.h"

#include "Text.h"

#include <oleacc.h>

#include <string>

namespace {

IAccPropServices* Services = nullptr;
bool Tried = false;

IAccPropServices* PropServices()
{
    if (!Tried) {
        Tried = true;
        void* services = nullptr;
        if (SUCCEEDED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                       &services)))
            Services = static_cast<IAccPropServices*>(services);
    }
    return Services;
}

void SetString(HWND control, const MSAAPROPID& property, std::string_view text)
{
    IAccPropServices* services = PropServices();
    if (!services)
        return;
    std::wstring wide = Wide(text);
    services->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, property, wide.c_str());
}

} // namespace

void SetAccessibleName(HWND control, std::string_view name)
{
    SetString(control, PROPID_ACC_NAME, name);
}

void SetAccessibleValue(HWND control, std::string_view value)
{
    SetString(control, PROPID_ACC_VALUE, value);
    NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, control, OBJID_CLIENT, CHILDID_SELF);
}

void SetProgressBarRole(HWND control)
{
    IAccPropServices* services = PropServices();
    if (!services)
        return;
    VARIANT role = {};
    role.vt = VT_I4;
    role.lVal = ROLE_SYSTEM_PROGRESSBAR;
    services->SetHwndProp(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_ROLE, role);
}

void ReleaseAccessibility()
{
    if (Services)
        Services->Release();
    Services = nullptr;
    Tried = false;
}
