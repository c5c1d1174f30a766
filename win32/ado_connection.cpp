// The content database through ADO's own interfaces. The interface ids are
// ADO's long-standing ones, which every ADO version answers to (Wine's among
// them); late binding is no way round, as Wine's ADO cannot find its own
// type library.

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

// mingw's ADO header leaves six bare class names ("Connection;") where its
// coclass declarations were, which C++ refuses. Each name's forward typedef
// is skipped and the name stands for its class instead, so that the bare
// line becomes a forward declaration; nothing here uses the names.
#define __Connection_FWD_DEFINED__
#define __Record_FWD_DEFINED__
#define __Stream_FWD_DEFINED__
#define __Command_FWD_DEFINED__
#define __Recordset_FWD_DEFINED__
#define __Parameter_FWD_DEFINED__
#define Connection class ADOConnection
#define Record class ADORecord
#define Stream class ADOStream
#define Command class ADOCommand
#define Recordset class ADORecordset
#define Parameter class ADOParameter
#include <adoint_backcompat.h>
#undef Connection
#undef Record
#undef Stream
#undef Command
#undef Recordset
#undef Parameter

#include <cstdio>

#include "platform/error.h"
#include "win32/database.h"
#include "win32/handles.h"
#include "win32/text.h"

namespace nivra::win32 {
namespace {

// {00000550-0000-0010-8000-00AA006D2EA4}: _Connection
constexpr IID kConnectionId = {0x00000550, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x6D, 0x2E, 0xA4}};
// {00000508-0000-0010-8000-00AA006D2EA4}: Command15
constexpr IID kCommandId = {0x00000508, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x6D, 0x2E, 0xA4}};

class Bstr {
public:
    Bstr() = default;
    explicit Bstr(const std::wstring& text) : b_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    ~Bstr() { SysFreeString(b_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR get() const { return b_; }
    // For a call that hands out a string of its own.
    BSTR* put()
    {
        SysFreeString(b_);
        b_ = nullptr;
        return &b_;
    }

private:
    BSTR b_ = nullptr;
};

class Variant {
public:
    Variant() { VariantInit(&v_); }
    ~Variant() { VariantClear(&v_); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    VARIANT* get() { return &v_; }
    VARIANT& value() { return v_; }

private:
    VARIANT v_;
};

// The provider's own message where there is one, else a text for the code.
[[noreturn]] void Raise(const std::string& what, HRESULT hr)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
    std::string message;
    ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, info.put()) == S_OK && info) {
        Bstr description;
        if (SUCCEEDED(info->GetDescription(description.put())) && description.get())
            message = WideToUtf8(description.get());
    }
    if (message.empty()) message = what + ": " + SystemErrorText(static_cast<unsigned long>(hr)) + " (" + code + ")";
    throw Error(message);
}

void Check(HRESULT hr, const char* what)
{
    if (FAILED(hr)) Raise(what, hr);
}

template <typename T>
void Create(const wchar_t* progId, const IID& iid, ComPtr<T>& out)
{
    CLSID clsid;
    Check(CLSIDFromProgID(progId, &clsid), "ADO is not installed");
    Check(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, reinterpret_cast<void**>(out.put())),
          "ADO is not installed");
}

}  // namespace

struct AdoConnection::Impl {
    ComPtr<_ADOConnection> connection;
};

AdoConnection::AdoConnection(AdoOptions options) : options_(options), impl_(std::make_unique<Impl>()) {}

AdoConnection::~AdoConnection()
{
    if (connected_) impl_->connection->Close();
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
        impl_->connection->Close();
        return;
    }
    if (!impl_->connection) Create(L"ADODB.Connection", kConnectionId, impl_->connection);
    Bstr text(AnsiToWide(connectionString_));
    Check(impl_->connection->put_ConnectionString(text.get()), "cannot open the content database");
    if (options_.shareDenyNone)
        Check(impl_->connection->put_Mode(adModeShareDenyNone), "cannot open the content database");
    Check(impl_->connection->Open(nullptr, nullptr, nullptr, adOptionUnspecified),
          "cannot open the content database");
    connected_ = true;
}

void AdoConnection::Execute(const std::string& statement, const std::vector<DatabaseValue>& values)
{
    if (!connected_) throw Error("the content database is not open");
    ComPtr<Command15> command;
    Create(L"ADODB.Command", kCommandId, command);
    Check(command->putref_ActiveConnection(impl_->connection.get()), "the statement failed");
    Bstr text(AnsiToWide(statement));
    Check(command->put_CommandText(text.get()), "the statement failed");
    Check(command->put_CommandType(adCmdText), "the statement failed");

    ComPtr<ADOParameters> parameters;
    Check(command->get_Parameters(parameters.put()), "the statement failed");
    for (const auto& value : values) {
        Variant data;
        Bstr name(L"");
        DataTypeEnum type;
        ADO_LONGPTR size;
        if (const bool* flag = std::get_if<bool>(&value)) {
            data.value().vt = VT_BOOL;
            data.value().boolVal = *flag ? VARIANT_TRUE : VARIANT_FALSE;
            type = adBoolean;
            size = 1;
        } else {
            const std::wstring wide = AnsiToWide(std::get<std::string>(value));
            data.value().vt = VT_BSTR;
            data.value().bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
            type = adVarWChar;
            size = static_cast<ADO_LONGPTR>(std::max<std::size_t>(wide.size(), 1));
        }
        ComPtr<_ADOParameter> parameter;
        Check(command->CreateParameter(name.get(), type, adParamInput, size, data.value(), parameter.put()),
              "the statement failed");
        Check(parameters->Append(parameter.get()), "the statement failed");
    }
    Variant affected, noParameters;
    noParameters.value().vt = VT_ERROR;
    noParameters.value().scode = DISP_E_PARAMNOTFOUND;
    ComPtr<_ADORecordset> rows;
    Check(command->Execute(affected.get(), noParameters.get(), adCmdText | adExecuteNoRecords, rows.put()),
          "the statement failed");
}

}  // namespace nivra::win32
