// The content database through ADO, by late binding over IDispatch (Wine's
// ADO accepts only the newer interface ids, which late binding never names).

#include <windows.h>
#include <oaidl.h>
#include <objbase.h>
#include <oleauto.h>

#include <vector>

#include "platform/error.h"
#include "win32/database.h"
#include "win32/text.h"

namespace nivra::win32 {
namespace {

constexpr long adCmdText = 1;
constexpr long adExecuteNoRecords = 0x80;
constexpr long adParamInput = 1;
constexpr long adBoolean = 11;
constexpr long adVarWChar = 202;

class Variant {
public:
    Variant() { VariantInit(&v_); }
    ~Variant() { VariantClear(&v_); }
    Variant(Variant&& other) noexcept : v_(other.v_) { VariantInit(&other.v_); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;

    static Variant Missing()
    {
        Variant v;
        v.v_.vt = VT_ERROR;
        v.v_.scode = DISP_E_PARAMNOTFOUND;
        return v;
    }
    static Variant Long(long value)
    {
        Variant v;
        v.v_.vt = VT_I4;
        v.v_.lVal = value;
        return v;
    }
    static Variant Bool(bool value)
    {
        Variant v;
        v.v_.vt = VT_BOOL;
        v.v_.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
        return v;
    }
    static Variant Text(const std::wstring& value)
    {
        Variant v;
        v.v_.vt = VT_BSTR;
        v.v_.bstrVal = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
        return v;
    }
    static Variant Object(IDispatch* object)
    {
        Variant v;
        v.v_.vt = VT_DISPATCH;
        v.v_.pdispVal = object;
        object->AddRef();
        return v;
    }

    VARIANT* get() { return &v_; }
    // The object the variant holds, with its own reference; null for anything else.
    IDispatch* TakeObject()
    {
        if (v_.vt != VT_DISPATCH || !v_.pdispVal) return nullptr;
        IDispatch* object = v_.pdispVal;
        object->AddRef();
        return object;
    }

private:
    VARIANT v_;
};

[[noreturn]] void Raise(const std::string& what, HRESULT hr, const EXCEPINFO* info = nullptr)
{
    std::string message;
    if (info && info->bstrDescription) message = WideToUtf8(info->bstrDescription);
    if (message.empty()) {
        IErrorInfo* errorInfo = nullptr;
        if (GetErrorInfo(0, &errorInfo) == S_OK && errorInfo) {
            BSTR description = nullptr;
            if (SUCCEEDED(errorInfo->GetDescription(&description)) && description) {
                message = WideToUtf8(description);
                SysFreeString(description);
            }
            errorInfo->Release();
        }
    }
    if (message.empty()) message = SystemErrorText(static_cast<unsigned long>(hr));
    throw Error(what + ": " + message);
}

// Calls a member of an automation object; arguments in their natural order.
void Invoke(IDispatch* object, const wchar_t* name, WORD kind, std::vector<VARIANT*> args,
            VARIANT* result = nullptr)
{
    DISPID id = 0;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) Raise(WideToUtf8(name), hr);

    std::vector<VARIANT> reversed;
    for (auto it = args.rbegin(); it != args.rend(); ++it) reversed.push_back(**it);
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    DISPID putId = DISPID_PROPERTYPUT;
    if (kind & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        params.rgdispidNamedArgs = &putId;
        params.cNamedArgs = 1;
    }
    EXCEPINFO info{};
    hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, kind, &params, result, &info, nullptr);
    if (FAILED(hr)) {
        std::string what = WideToUtf8(name);
        try {
            Raise(what, hr, hr == DISP_E_EXCEPTION ? &info : nullptr);
        } catch (...) {
            SysFreeString(info.bstrSource);
            SysFreeString(info.bstrDescription);
            SysFreeString(info.bstrHelpFile);
            throw;
        }
    }
}

IDispatch* CreateObject(const wchar_t* progId)
{
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(progId, &clsid);
    if (FAILED(hr)) Raise(WideToUtf8(progId), hr);
    IDispatch* object = nullptr;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                          reinterpret_cast<void**>(&object));
    if (FAILED(hr)) Raise(WideToUtf8(progId), hr);
    return object;
}

struct Releaser {
    IDispatch* object;
    ~Releaser()
    {
        if (object) object->Release();
    }
};

}  // namespace

AdoConnection::AdoConnection(AdoOptions options) : options_(options) {}

AdoConnection::~AdoConnection()
{
    if (connection_) {
        if (connected_) {
            try {
                Invoke(connection_, L"Close", DISPATCH_METHOD, {});
            } catch (const Error&) {
            }
        }
        connection_->Release();
    }
}

void AdoConnection::SetConnectionString(const std::string& connectionString)
{
    if (connected_) throw Error("the connection string cannot change while the connection is open");
    connectionString_ = connectionString;
}

void AdoConnection::SetConnected(bool connected)
{
    if (connected == connected_) return;
    if (!connected) {
        connected_ = false;
        Invoke(connection_, L"Close", DISPATCH_METHOD, {});
        return;
    }
    if (!connection_) connection_ = CreateObject(L"ADODB.Connection");
    Variant text = Variant::Text(AnsiToWide(connectionString_));
    Invoke(connection_, L"ConnectionString", DISPATCH_PROPERTYPUT, {text.get()});
    if (options_.shareDenyNone) {
        Variant mode = Variant::Long(16);  // adModeShareDenyNone
        Invoke(connection_, L"Mode", DISPATCH_PROPERTYPUT, {mode.get()});
    }
    Invoke(connection_, L"Open", DISPATCH_METHOD, {});
    connected_ = true;
}

void AdoConnection::Execute(const std::string& statement, const std::vector<DatabaseValue>& values)
{
    if (!connected_) throw Error("the content database is not open");
    Releaser command{CreateObject(L"ADODB.Command")};
    Variant active = Variant::Object(connection_);
    Invoke(command.object, L"ActiveConnection", DISPATCH_PROPERTYPUTREF, {active.get()});
    Variant text = Variant::Text(AnsiToWide(statement));
    Invoke(command.object, L"CommandText", DISPATCH_PROPERTYPUT, {text.get()});
    Variant type = Variant::Long(adCmdText);
    Invoke(command.object, L"CommandType", DISPATCH_PROPERTYPUT, {type.get()});

    Variant parametersResult;
    Invoke(command.object, L"Parameters", DISPATCH_PROPERTYGET, {}, parametersResult.get());
    Releaser parameters{parametersResult.TakeObject()};
    if (!parameters.object) throw Error("ADO gave no parameter list");
    for (const auto& value : values) {
        const bool isFlag = std::holds_alternative<bool>(value);
        const std::wstring wide = isFlag ? std::wstring() : AnsiToWide(std::get<std::string>(value));
        Variant name = Variant::Text(L"");
        Variant kind = Variant::Long(isFlag ? adBoolean : adVarWChar);
        Variant direction = Variant::Long(adParamInput);
        Variant size = Variant::Long(isFlag ? 1 : static_cast<long>(std::max<std::size_t>(wide.size(), 1)));
        Variant data = isFlag ? Variant::Bool(std::get<bool>(value)) : Variant::Text(wide);
        Variant created;
        Invoke(command.object, L"CreateParameter", DISPATCH_METHOD,
               {name.get(), kind.get(), direction.get(), size.get(), data.get()}, created.get());
        Invoke(parameters.object, L"Append", DISPATCH_METHOD, {created.get()});
    }
    Variant affected = Variant::Missing(), noParameters = Variant::Missing();
    Variant options = Variant::Long(adCmdText | adExecuteNoRecords);
    Invoke(command.object, L"Execute", DISPATCH_METHOD, {affected.get(), noParameters.get(), options.get()});
}

}  // namespace nivra::win32
