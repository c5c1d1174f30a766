#include "updater/download.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>

#include "platform/application.h"
#include "platform/error.h"
#include "platform/file_names.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/internet.h"
#include "platform/signature_verifier.h"
#include "platform/window.h"
#include "signature/signature.h"

namespace nivra {
namespace {

// One bar's maximum and position, scaled into what a bar holds.
std::pair<int, int> BarValues(std::int64_t position, std::int64_t maximum)
{
    constexpr std::int64_t kLimit = std::numeric_limits<int>::max();
    if (maximum < 1) return {0, static_cast<int>(std::clamp<std::int64_t>(position, 0, kLimit))};
    const std::int64_t divisor = maximum / kLimit + 1;
    return {static_cast<int>(maximum / divisor),
            static_cast<int>(std::clamp<std::int64_t>(position / divisor, 0, kLimit))};
}

// The hourglass over the application's windows while a download runs.
class BusyCursor {
public:
    explicit BusyCursor(Application& app) : app_(app) { app_.SetBusyCursor(true); }
    ~BusyCursor() { app_.SetBusyCursor(false); }

private:
    Application& app_;
};

// Reads the body into the output with both bars moving; true when it ended
// whole. The body may not run past the size either answer gave, nor, when
// neither gave one, past the bound for unsized downloads.
bool ReadBody(DownloadServices& services, ByteCounters& counters, UrlTransfer& transfer, OutputFile& output,
              std::int64_t fileSize)
{
    std::array<char, kTransferBlock> buffer;
    const std::int64_t announced = transfer.ContentLength();
    std::int64_t limit = fileSize >= 0 ? fileSize : kUnsizedDownloadLimit;
    if (announced >= 0) limit = std::min(limit, announced);
    std::int64_t received = 0;
    for (;;) {
        std::size_t n = 0;
        if (!transfer.Read(buffer.data(), buffer.size(), n)) return false;
        output.Write(buffer.data(), n);
        received += static_cast<std::int64_t>(n);
        counters.DoneBytes += static_cast<std::int64_t>(n);
        ShowProgress(services.window, received, counters.DoneBytes, fileSize, counters.TotalBytes);
        services.app.ProcessMessages();
        if (received > limit) return false;
        if (n == 0) return announced < 0 || received == announced;
    }
}

// The transfer step: the URL into the file, written out to the medium. True
// when the whole body arrived. Its own failures are reported here; the size
// request and the output file raise.
bool TransferToFile(DownloadServices& services, ByteCounters& counters, const std::string& url,
                    const std::string& file)
{
    std::unique_ptr<OutputFile> output = services.files.CreateOutput(file);

    // A size answer without a usable length gives the file's bar no progress.
    const std::int64_t fileSize = services.http.Head(url);

    bool complete = false;
    std::unique_ptr<InternetSession> session = services.internet.Open();
    std::unique_ptr<UrlTransfer> transfer;
    if (!session) {
        services.dialogs.ShowMessage(kInternetOpenFailure);
    } else if (!(transfer = session->OpenUrl(url)) || transfer->StatusCode() != 200) {
        // An error page must not take the place of a program or a package.
        services.dialogs.ShowMessage(kInternetOpenUrlFailure);
    } else {
        complete = ReadBody(services, counters, *transfer, *output, fileSize);
        if (!complete) services.dialogs.ShowMessage(kInternetReadFailure);
    }
    // The transfer goes first. Its worker, when between two calls, ends and
    // closes the URL at once; one still inside a call (a stalled read) closes
    // it when the call returns, and keeps the session open until then. Then
    // the file is written out and closed. An error on the way unwinds the
    // transfer, then the session, then the file, which is closed unwritten.
    transfer.reset();
    output->Close();
    output.reset();
    return complete;
}

// The placement step: the complete file takes the target's place; a program
// file only when it is authentic, and with its signature beside it.
bool PutInPlace(DownloadServices& services, const std::string& url, TemporaryFile& data, const std::string& path)
{
    if (!IsProgramFile(FileNameOf(path))) {
        data.PutInPlaceOf(path);
        return true;
    }
    std::string signature;
    try {
        signature = services.http.Get(SignatureFileName(url), kMaxSignatureBytes);
    } catch (const HttpError&) {
    }
    if (signature.empty() || !services.verifier.Verify(data.path(), signature)) {
        services.dialogs.ShowMessage(kSignatureFailure);
        return false;
    }
    TemporaryFile signatureFile(services.files, TemporaryDownloadName(SignatureFileName(path)));
    services.files.WriteAll(signatureFile.path(), signature);
    data.PutInPlaceOf(path);
    // Kept beside the file, so a staged copy can be checked again when it goes into service.
    signatureFile.PutInPlaceOf(SignatureFileName(path));
    return true;
}

}  // namespace

void ShowProgress(UpdateWindow& window, std::int64_t filePosition, std::int64_t overallPosition,
                  std::int64_t fileMaximum, std::int64_t overallMaximum)
{
    const auto [fileMax, filePos] = BarValues(filePosition, fileMaximum);
    const auto [overallMax, overallPos] = BarValues(overallPosition, overallMaximum);
    window.SetBarMaximum(UpdateWindow::Bar::File, fileMax);
    window.SetBarMaximum(UpdateWindow::Bar::Overall, overallMax);
    window.SetBarPosition(UpdateWindow::Bar::File, filePos);
    window.SetBarPosition(UpdateWindow::Bar::Overall, overallPos);
}

std::string TemporaryDownloadName(const std::string& path) { return path + ".kvdl"; }

bool DownloadFile(DownloadServices& services, ByteCounters& counters, const std::string& url, const std::string& path)
{
    BusyCursor cursor(services.app);
    TemporaryFile data(services.files, TemporaryDownloadName(path));
    return TransferToFile(services, counters, url, data.path()) && PutInPlace(services, url, data, path);
}

}  // namespace nivra
