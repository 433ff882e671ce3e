// The document's file and contents.
#include "document/doc.h"

#include <chrono>
#include <thread>

#include "common/profile_store.h"
#include "common/xml_document.h"
#include "document/recent_files.h"
#include "document/register_usage.h"
#include "log/event_log.h"
#include "projectfile/project_file.h"
#include "text/tool_strings.h"

namespace velmora::tool {
namespace {

// Opens, clears, saves and titles the project, and holds the menu settings. On opening, the file
// is parsed into a separate XML document, the old contents go, LoadModel fills the model under the
// model lock, and FinishOpen names the project and tells the views. DoSave is the way to disk: it
// settles the path and the modified mark around OnSaveDocument, which checks registers and writes
// the file. Title changes pass through SetTitle, so the views hear of them. The model lock is
// recursive, which lets these methods call each other while holding it.
constexpr auto kMonitorSettle = std::chrono::milliseconds(100);
constexpr const char* kModifiedMark = " *";

std::atomic<CDoc*> g_document{nullptr};

// The title without its trailing modified mark.
std::string UnmarkedTitle(std::string title) {
    // Cuts all trailing blanks and asterisks, but only when the mark occurs in the title:
    // "plant.xml *" becomes "plant.xml", while "plant*" stays. For a title of nothing but " *" the
    // search gives npos, npos + 1 is 0, and the result is empty.
    if (title.find(kModifiedMark) != std::string::npos) title.erase(title.find_last_not_of(" *") + 1);
    return title;
}

}  // namespace

CDoc::CDoc(Services services) : m_services(services), m_title(LoadToolString(kStrUntitled)) {
    m_model.Settings.GatewayIP = ProfileGatewayIP();
    m_localMode = ReadRegDword(kToolCompany, kToolApplication, "Setting", "LocalMode", 0) != 0;
    g_document = this;
}

CDoc::~CDoc() {
    CDoc* self = this;
    // Clears the global pointer only if it still names this document, so a document constructed
    // later stays registered.
    g_document.compare_exchange_strong(self, nullptr);
}

CDoc* CDoc::GetDoc() { return g_document.load(); }

void CDoc::Update(int hint, const void* object) {
    if (m_services.views) m_services.views->OnUpdate(hint, object);
}

void CDoc::SetTitle(std::string title) {
    // An unchanged title is not announced, so repeated SetModified calls do not disturb the views.
    if (title == m_title) return;
    m_title = std::move(title);
    if (m_services.views) m_services.views->OnTitleChanged(m_title);
}

void CDoc::RetitleUntitled() {
    if (m_path.empty()) SetTitle(LoadToolString(kStrUntitled) + (m_modified ? kModifiedMark : ""));
}

void CDoc::SetModified(bool modified) {
    m_modified = modified;
    std::string title = m_title;
    if (!modified) {
        title = UnmarkedTitle(std::move(title));
    } else if (title.find(kModifiedMark) == std::string::npos) {
        title += kModifiedMark;
    }
    SetTitle(std::move(title));
}

bool CDoc::OnNewDocument() {
    DeleteContents();
    m_path.clear();
    {
        auto lock = LockModel();
        m_model.Settings = CProjectSettings{};
        // The fresh settings have lost the gateway address, so it is read from the profile again,
        // as in the constructor.
        m_model.Settings.GatewayIP = ProfileGatewayIP();
        m_model.Servers = CServerSettings{};
    }
    SetTitle(LoadToolString(kStrUntitled));
    SetModified(false);
    return true;
}

void CDoc::DeleteContents() {
    // The wait happens only if monitoring was on, and before the lock is taken, because the
    // monitor thread needs that lock to finish a lookup.
    if (m_monitoring.exchange(false)) std::this_thread::sleep_for(kMonitorSettle);
    // Sent while the nodes still exist, so that views can let go of their pointers first.
    Update(kHintContentsCleared);
    auto lock = LockModel();
    // TakeFirst hands over ownership; the driver lives until the end of the loop body, so the hint
    // carries a valid pointer.
    while (std::unique_ptr<CDriverNode> driver = m_model.Drivers().TakeFirst()) {
        driver->StopMonitoring();
        Update(kHintDriverRemoved, driver.get());
    }
    while (m_model.Variables().Tags().GetCount() > 0) m_model.RemoveVariable(m_model.Variables().Tags().GetAt(0));
    m_model.Scripts().RemoveAll();
    m_current = nullptr;
    // Only these two settings and the RTU port switches are reset here; OnNewDocument replaces the
    // rest itself.
    m_model.Settings.UpdateInterval = 0;
    m_model.Settings.SaveHistory = 0;
    for (CRtuServerSettings& server : m_model.Servers.Rtu) server.EnablePort = 0;
}

bool CDoc::OnOpenDocument(const std::filesystem::path& path) {
    CXmlDocument project;
    std::string error;
    const bool read = ParseProjectFile(path, project, error);
    if (read) {
        DeleteContents();
        LoadModel(project);
    }
    // Both outcomes end here: a failed parse is reported with its error text, with path, title and
    // contents untouched.
    return FinishOpen(path, read, error);
}

bool CDoc::ReadDocumentFile(const std::filesystem::path& path, std::string& error) {
    CXmlDocument project;
    if (!ParseProjectFile(path, project, error)) return false;
    LoadModel(project);
    return true;
}

bool CDoc::FinishOpen(const std::filesystem::path& path, bool read, const std::string& error) {
    if (!read) {
        if (m_services.prompts) m_services.prompts->ShowMessage(FillFields(LoadToolString(kStrCannotOpen), {path.string(), error}));
        return false;
    }
    m_path = path;
    SetTitle(path.filename().string());
    // SetTitle does not touch the modified flag, so the one left by the previous project is
    // cleared here.
    SetModified(false);
    Update(kHintProjectLoaded);
    LogEventFormat(kEventInfo, kStrOpenProject, {path.string()});
    return true;
}

void CDoc::LoadReceivedProject(CXmlDocument& project) {
    OnNewDocument();
    LoadModel(project);
    Update(kHintProjectLoaded);
    // Must come last, since OnNewDocument clears the flag. With the path empty too, the next
    // DoFileSave asks where to save.
    SetModified(true);
}

void CDoc::LoadModel(CXmlDocument& project) {
    auto lock = LockModel();
    LoadProjectXml(m_model, project);
}

bool CDoc::OnSaveDocument(const std::filesystem::path& path) {
    std::string error;
    // One lock spans the check and the writing, so the file holds the same model that was checked.
    auto lock = LockModel();
    // The result is only kept for GetLinkResult; it does not stop the save.
    m_linkResult = ReportRegisterUsage() ? 1 : 0;
    if (SaveProjectFile(m_model, path, error)) return true;
    if (m_services.prompts) m_services.prompts->ShowMessage(FillFields(LoadToolString(kStrCannotSave), {path.string(), error}));
    return false;
}

bool CDoc::DoSave(std::filesystem::path path) {
    if (path.empty()) {
        const std::optional<std::filesystem::path> chosen = m_services.prompts ? m_services.prompts->AskSavePath() : std::nullopt;
        if (!chosen) return false;
        path = *chosen;
    }
    WriteRecentFile(path);
    // The mark is cleared before writing, so the old state is remembered and put back if the save
    // fails.
    const bool wasModified = m_modified;
    SetModified(false);
    if (!OnSaveDocument(path)) {
        SetModified(wasModified);
        return false;
    }
    // Taken over only after a successful save, so a failed save under another name leaves the
    // document with its old file.
    m_path = path;
    SetTitle(path.filename().string());
    return true;
}

bool CDoc::SaveModified() {
    if (!m_modified || !m_services.prompts) return true;
    switch (m_services.prompts->AskYesNoCancel(FillFields(LoadToolString(kStrSaveChanges), {UnmarkedTitle(m_title)}))) {
        case PromptAnswer::kYes:
            // A failed save or a cancelled path dialog gives false, which keeps the caller from
            // replacing the project.
            return DoFileSave();
        case PromptAnswer::kNo:
            return true;
        default:
            return false;
    }
}

bool CDoc::ReportRegisterUsage() {
    auto lock = LockModel();
    // The qualifier is needed: inside the class the plain name finds this member, not the free
    // function.
    return tool::ReportRegisterUsage(m_model);
}

void CDoc::SetShowASCII(int on) {
    m_model.Settings.ShowASCII = on;
    SetModified(true);
}

void CDoc::SetResetValue(int on) {
    m_model.Settings.ResetValue = on;
    SetModified(true);
}

void CDoc::SetLittleEndian(int on) {
    m_model.Settings.LittleEndian = on;
    SetModified(true);
}

void CDoc::ToggleFloat2Long() {
    m_model.Settings.Float2Long = m_model.Settings.Float2Long ? 0 : 1;
    SetModified(true);
}

void CDoc::SetLocalMode(bool local) {
    m_localMode = local;
    // Local mode is kept in the registry and not in the project, so the document is not marked
    // modified.
    WriteRegDword(kToolCompany, kToolApplication, "Setting", "LocalMode", local ? 1 : 0);
}

}  // namespace velmora::tool
