/*
 * Takes uploaded files into the runtime's folders and hands out the stored project file.
 * DefineFileMethods registers both handlers in the form table. An upload enters the quit gate,
 * passes the login, form and target checks and is staged on disk; then, under a process-wide lock,
 * the runtime is stopped and the staged file committed. Uploads share that lock and the gate of
 * their registration, and each holds its pass until its reply is done. A download reads the whole
 * project into memory and takes neither gate nor lock.
 */
#include "files/file_methods.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>

#include "common/file_ops.h"
#include "common/profile_store.h"
#include "common/run_log.h"
#include "common/staged_file.h"
#include "database/database_folder.h"
#include "files/multipart_form.h"
#include "files/upload_quit_gate.h"

namespace velmora::www {
namespace {

using namespace std::chrono_literals;

// Web handlers run in parallel: two uploads never stop the runtime and replace
// files at the same time.
std::mutex g_uploadCommitLock;
// 256 * 1,048,576 = 268,435,456 bytes; a project of exactly this size is still sent.
constexpr std::uintmax_t kMaxDownloadBytes = 256u << 20;

void SendText(CWebRequest& request, int status, std::string_view text) {
    request.SendKitReply(status, "text/plain; charset=utf-8", std::string(text) + "\n");
}

// Every check comes before the runtime is touched: a refused upload leaves it
// running. The pass learns when the runtime is stopped for the file.
void StoreUpload(CWebRequest& request, const CUserRecord& user, const FileMethodHooks& hooks,
                 const UploadFolders& folders, CUploadPass& pass) {
    // A missing Content-Type becomes an empty text, which has no multipart boundary and so ends in
    // the 400 below.
    const std::optional<std::string> boundary = MultipartBoundary(request.Header("Content-Type").value_or(""));
    if (!boundary) {
        return SendText(request, 400, "An upload is a multipart/form-data POST.");
    }
    // Its data is a view into the request body, not a copy, so the body has to stay unchanged
    // until Stage has written it.
    UploadedFile file;
    switch (FindUploadedFile(request.Body(), *boundary, file)) {
    case MultipartError::kMalformed: return SendText(request, 400, "The multipart body is malformed.");
    case MultipartError::kNoFile: return SendText(request, 400, "The upload holds no file.");
    case MultipartError::kNone: break;
    }
    const std::optional<std::string> name = StoredFileName(file.fileName);
    if (!name) return SendText(request, 400, "The file name is not usable.");
    const std::optional<UploadTarget> target = UploadTargetFor(*name, folders);
    if (!target) return SendText(request, 400, "Files of this kind are not taken.");
    // Comes before the administrator check, so switched-off plug-ins are refused to administrators
    // as well.
    if (target->isPlugin && !folders.pluginsAllowed) return SendText(request, 403, "Plug-in upload is switched off.");
    if (target->needsAdministrator && !CUserStore::IsAdministrator(user)) {
        return SendText(request, 403, "This kind of file needs an administrator.");
    }
    CStagedFile staged;
    // Staged before the lock and the stop: a failed write answers 500 while the runtime still
    // runs, and a slow write does not hold up another upload's commit. Mode 0600 lets only the
    // owner read and write the file; 0644 lets others read it too.
    if (!staged.Stage(target->path, file.data, target->ownerOnly ? 0600 : 0644)) {
        LogRunEvent(kLogError, "The uploaded file " + *name + " could not be written");
        return SendText(request, 500, "The file could not be written.");
    }

    // Held to the end of the function, so stop, pause, commit and reply of one upload are over
    // before the next one stops the runtime.
    std::lock_guard commitLock(g_uploadCommitLock);
    // Told before the hook runs, so the pass knows of the stop even if the hook throws or the
    // commit fails.
    pass.RunTimeStopping();
    if (hooks.stopRunTime) hooks.stopRunTime();
    std::this_thread::sleep_for(100ms);
    if (!staged.Commit()) {
        LogRunEvent(kLogError, "The uploaded file " + *name + " could not replace " + target->path.string());
        SendText(request, 500, "The file could not be stored.");
    } else {
        LogRunEvent(kLogInfo, "Stored the uploaded file " + target->path.string());
        SendText(request, 200, "Stored " + *name + "; the runtime ends.");
    }
}

void HandleUpload(CWebRequest& request, CWebLogin& login, const FileMethodHooks& hooks, const UploadFolders& folders,
                  const std::shared_ptr<CUploadQuitGate>& gate) {
    // Counted before the login check, which may wait for the user database
    // while another upload is being stored.
    const std::shared_ptr<CUploadPass> pass = CUploadPass::Enter(gate, hooks.quit);
    // No pass means no upload: this reply goes out before the login or the body is looked at. From
    // here on each refusal is also a reply, and so closes the pass through the callback set next.
    if (!pass) return SendText(request, 503, "The runtime is ending.");
    // Closed after the reply; a request that fails on the way drops the pass,
    // which closes it then.
    request.SetAfterReply([pass](bool) { pass->Close(); });
    const std::optional<CUserRecord> user = login.CurrentUser(request);
    if (!user) return SendText(request, 403, "An upload needs a login.");
    StoreUpload(request, *user, hooks, folders, *pass);
}

void SendProjectFile(CWebRequest& request, CWebLogin& login, const UploadFolders& folders) {
    if (!login.CurrentUser(request)) return SendText(request, 403, "A download needs a login.");
    const std::filesystem::path path = folders.files / kStoredProjectName;
    std::error_code ec;
    // The error_code form reports a missing file through ec instead of throwing.
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    // The size is tested before reading, so a larger file is not loaded. A missing, empty,
    // oversized or unreadable file leaves bytes empty, and all of them end in the same 404.
    if (!ec && size > 0 && size <= kMaxDownloadBytes && in) bytes.assign(std::istreambuf_iterator<char>(in), {});
    if (bytes.empty()) return request.SendErrorPage(404, "No project is stored.");
    // The length is taken from the bytes read, not from the earlier file size, so header and body
    // agree even if the file changed in between.
    request.Write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(bytes.size()) +
                  "\r\nContent-Type:application/octet-stream\r\nContent-Disposition:attachment;filename=" +
                  kStoredProjectName + "\r\n\r\n");
    request.Write(bytes);
    request.Finish(200);
}

}  // namespace

UploadFolders ReadUploadFolders() {
    UploadFolders folders;
    folders.files = UploadFolder(ProgramFolder());
    folders.database = DatabaseFolder();
    // Without the setting the default 1 applies and plug-ins are allowed.
    folders.pluginsAllowed = ReadRunTimeDword(kUploadSection, kPluginUploadSetting, 1) != 0;
    return folders;
}

void DefineFileMethods(CFormTable& forms, CWebLogin& login, FileMethodHooks hooks,
                       std::function<UploadFolders()> folders) {
    // One gate for all uploads of this registration; the handler's copy of the pointer keeps it
    // alive. The login is captured by reference and must outlive the form table's handlers.
    auto gate = std::make_shared<CUploadQuitGate>();
    forms.Define("upload",
                 [&login, hooks, folders, gate](CWebRequest& request, const std::string&, const std::string&) {
                     HandleUpload(request, login, hooks, folders(), gate);
                 },
                 kGatewayChange);
    forms.Define("download", [&login, folders](CWebRequest& request, const std::string&, const std::string&) {
        SendProjectFile(request, login, folders());
    }, kGatewayReading);
}

}  // namespace velmora::www
