#include "platform/linux/cloud/LocalCloud.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>
#include <utility>

#include "engine/app/KeldApplication.h"
#include "engine/app/Reachability.h"
#include "engine/app/Store.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/core/os/FrameClock.h"
#include "engine/core/os/Log.h"
#include "engine/core/string/Utf8.h"
#include "engine/data/DataManager.h"
#include "engine/data/SaveFormat.h"
#include "engine/files/File.h"
#include "engine/files/FileLocations.h"
#include "engine/localisation/Labels.h"
#include "engine/ui/windows/Window.h"

namespace keld::linux_platform {

namespace {

constexpr const char* kLocalCloudHelpText =
    "1. Make sure the account folder exists and this user may write to it.\n"
    "2. Make sure the disk is not full.\n"
    "3. Restart the game.";

std::mutex& deviceNameMutex() {
    static auto* const mutex = new std::mutex();
    return *mutex;
}
std::string& deviceNameValue() {
    static auto* const name = new std::string();
    return *name;
}

std::string hostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

std::string withSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// Makes the folder (mode 0700) unless it exists; true when it is a folder
// this user may write to.
bool makeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

// Makes every missing folder of the path.
bool makeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        makeFolder(path.substr(0, slash));
    return makeFolder(path.back() == '/' ? path.substr(0, path.size() - 1) : path);
}

// The folder's lock file held shared (an open) or exclusive (a save) while it
// lives. Another process that saves holds it exclusively; a try that fails
// sleeps a little and tries again until the wait runs out.
class CloudFolderLock {
public:
    CloudFolderLock(const std::string& path, bool exclusive, double waitSeconds) {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
        const int operation = (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
        for (;;) {
            if (::flock(fd_, operation) == 0) {
                held_ = true;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR) break;
            if (std::chrono::steady_clock::now() >= deadline) break;
            std::this_thread::sleep_for(std::chrono::duration<double>(LocalCloud::kLockRetrySeconds));
        }
    }
    ~CloudFolderLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    CloudFolderLock(const CloudFolderLock&) = delete;
    CloudFolderLock& operator=(const CloudFolderLock&) = delete;
    bool held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

// Copies the file to a hidden temporary file beside the target and renames
// it over the target, so the target is never seen half-written.
bool replaceWithCopy(const std::string& source, const std::string& target) {
    const std::size_t slash = target.rfind('/');
    const std::string folder = target.substr(0, slash + 1);
    const std::string temporary =
        folder + "." + target.substr(slash + 1) + "." + std::to_string(::getpid()) + ".tmp";
    if (!File::copyFile(source, temporary)) {
        File::removeFile(temporary);
        return false;
    }
    if (!File::renameFile(temporary, target, true)) {
        File::removeFile(temporary);
        return false;
    }
    return true;
}


}  // namespace

LocalCloud::LocalCloud(std::string accountFolder, std::string documentsFolder)
    : accountFolder_(withSeparator(std::move(accountFolder))),
      cloudFolder_(accountFolder_ + kCloudFolder),
      documentsFolder_(withSeparator(documentsFolder.empty() ? File::documentsDirectory() : std::move(documentsFolder))) {
    className_ = "LocalCloud";
    enabled = true;
    GlobalEvents::addEventListener(GlobalEvents::UPDATE_SCENE, SpecificFunctor(this, &LocalCloud::onUpdate));
    GlobalEvents::addEventListener(GlobalEvents::APPLICATION_DESTROYING,
                                   SpecificFunctor(this, &LocalCloud::onApplicationDestroying));
    GlobalEvents::addEventListener(GlobalEvents::MAIN_THREAD_UPDATE,
                                   SpecificFunctor(this, &LocalCloud::onMainThreadUpdate));
}

LocalCloud::~LocalCloud() {
    GlobalEvents::removeEventListener(GlobalEvents::UPDATE_SCENE, SpecificFunctor(this, &LocalCloud::onUpdate));
    GlobalEvents::removeEventListener(GlobalEvents::APPLICATION_DESTROYING,
                                      SpecificFunctor(this, &LocalCloud::onApplicationDestroying));
    GlobalEvents::removeEventListener(GlobalEvents::MAIN_THREAD_UPDATE,
                                      SpecificFunctor(this, &LocalCloud::onMainThreadUpdate));
    // The look-up only makes a folder: it ends quickly.
    if (lookupThread_ != 0) joinThread(lookupThread_, 10.0);
    std::lock_guard<std::mutex> lock(stateMutex_);
    cloudFiles_.clear();
}

// --- Process-wide values --------------------------------------------------------------

std::string LocalCloud::deviceName() {
    {
        std::lock_guard<std::mutex> lock(deviceNameMutex());
        if (!deviceNameValue().empty()) return deviceNameValue();
    }
    return hostName();
}

void LocalCloud::setDeviceName(std::string name) {
    std::lock_guard<std::mutex> lock(deviceNameMutex());
    deviceNameValue() = std::move(name);
}

std::string LocalCloud::formatCloudDate(double date) {
    if (!std::isfinite(date)) return {};
    const double seconds = std::floor(date + CloudDocument::kEpoch2001);
    if (seconds < -1e15 || seconds > 1e15) return {};
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local {};
    if (!::localtime_r(&time, &local)) return {};
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, "%m/%d at %H:%M", &local);
    return std::string(text, length);
}

// --- Set-up -----------------------------------------------------------------------------

void LocalCloud::init() {
    if (!initialized) {
        debugLog("LocalCloud::init - Initializing...");
        startLookup();
        initialized = true;
        return;
    }
    if (available) return;
    debugLog("LocalCloud::init - Re-initializing...");
    startLookup();
}

void LocalCloud::startLookup() {
    if (lookupRunning_.exchange(true)) return;
    // The previous look-up answered, so its thread has ended.
    if (lookupThread_ != 0) joinThread(lookupThread_, 10.0);
    ++lookupsStarted_;
    lookupThread_ = startThread(
        [](void* argument) {
            auto* cloud = static_cast<LocalCloud*>(argument);
            const bool found = makeFolders(cloud->cloudFolder_);
            cloud->lookupAnswer_.store(found ? 1 : 2);
        },
        this, "cloud look-up");
    if (lookupThread_ == 0) lookupAnswer_.store(2);
}

void LocalCloud::initWithUrl(bool found) {
    if (available) return;
    available = found;
    loadRequested = found;
    if (!found) logMessage("LocalCloud::initWithUrl - Cloud is not available");
}

// --- Requests -----------------------------------------------------------------------------

std::string LocalCloud::getHelpText(int kind) {
    if (kind != 0) return {};
    std::string text = getLabel(kLabelCloudHelp);
    return text.empty() || text == "?" ? std::string(kLocalCloudHelpText) : text;
}

bool LocalCloud::isCloudFileName(const std::string& name) const {
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, end - start);
        // Our temporary files and the lock begin with ".".
        if (part.empty() || part.front() == '.') return false;
        start = end + 1;
    }
    return true;
}

void LocalCloud::addCloudFile(const std::string& name) {
    if (!isCloudFileName(name)) {
        logMessage("LocalCloud::addCloudFile - refusing the name '%s'", name.c_str());
        return;
    }
    std::lock_guard<std::mutex> lock(stateMutex_);
    cloudFiles_.insert(name);
}

void LocalCloud::removeCloudFile(const std::string& name) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    cloudFiles_.erase(name);
}

bool LocalCloud::eraseFileFromCloud(const std::string& name) {
    if (!isAvailable()) return false;
    if (!isCloudFileName(name)) {
        logMessage("LocalCloud::eraseFileFromCloud - refusing the name '%s'", name.c_str());
        return false;
    }
    const bool erased = File::removeFile(cloudFolder_ + name);
    if (erased) {
        removeCloudFile(name);
        debugLog("LocalCloud::eraseFileFromCloud - Successfully deleted %s from the cloud", name.c_str());
    } else {
        logMessage("LocalCloud::eraseFileFromCloud - Failed to delete %s from the cloud", name.c_str());
    }
    return erased;
}

bool LocalCloud::uploadFileToCloud(const std::string& name) {
    if (!isAvailable() || !isCloudFileName(name)) return false;
    const std::string local = documentsFolder_ + name;
    if (!File::exists(local)) {
        logMessage("LocalCloud::uploadFileToCloud - %s does not exist!", name.c_str());
        return false;
    }
    const std::string target = cloudFolder_ + name;
    const std::size_t slash = target.rfind('/');
    makeFolders(target.substr(0, slash));
    if (!replaceWithCopy(local, target)) {
        logMessage("LocalCloud::uploadFileToCloud - %s already existed, failed to overwrite", name.c_str());
        return false;
    }
    debugLog("LocalCloud::uploadFileToCloud - Successfully uploaded %s to the cloud", name.c_str());
    return true;
}

bool LocalCloud::downloadFileFromCloud(const std::string& name) {
    if (!isAvailable() || !isCloudFileName(name)) return false;
    const std::string source = cloudFolder_ + name;
    const bool copied = File::exists(source) && replaceWithCopy(source, documentsFolder_ + name);
    if (copied)
        debugLog("LocalCloud::downloadFileFromCloud - Successfully downloaded %s from the cloud", name.c_str());
    else
        logMessage("LocalCloud::downloadFileFromCloud - Failed to download %s from the cloud", name.c_str());
    return copied;
}

bool LocalCloud::promptForTransfer() {
    if (!documentOpened) {
        if (IReachability::getInstance()->isReachable()) loadDataFromCloud();
        return false;
    }
    if (!hasDocument() || !available || !enabled || busy) return false;
    if (promptWindowOpen()) return true;
    const double date = documentDate();
    const std::string dateText = formatCloudDate(date);
    if (lastSeenDocumentDate == 0.0) {
        const double stored = DataManager::getDouble(kDateKey, SaveStore::kDeviceSection);
        lastSeenDocumentDate = stored;
        if (stored > 0.0 && stored == date) {
            debugLog("LocalCloud::promptForTransfer - The document was last updated by this device on %s (%.0f)",
                     dateText.c_str(), date);
            return true;
        }
    }
    debugLog("LocalCloud::promptForTransfer - The document was last seen by this device on %s (%.0f)",
             formatCloudDate(lastSeenDocumentDate).c_str(), static_cast<double>(lastSeenDocumentDate));
    const std::string name = getDocumentDeviceName();
    const bool ownDocument = name.empty() || name == deviceName();
    const double lastSeen = lastSeenDocumentDate;
    if (date != lastSeen && (!ownDocument || !(lastSeen > 0.0))) {
        if (autoDownload && lastSeen == 0.0 && ownDocument)
            logMessage("LocalCloud::promptForTransfer - The document was saved by this device on %s and not stored "
                       "locally -- local data was somehow erased",
                       dateText.c_str());
        // Recorded before the prompt shows, so the same document is offered once.
        lastSeenDocumentDate = date;
        showPromptWindow();
    }
    return true;
}

std::string LocalCloud::shownDeviceName(const std::string& name) {
    if (name.empty()) return getLabel(kLabelDevice);
    // Another device chose the name: it reaches a label that reads markup.
    return escapeLabelArgument(removeCharacters(toAsciiText(name), "?"));
}

bool LocalCloud::promptWindowOpen() const {
    const auto* window = promptWindow.as<Window>();
    return window && window->isOpen();
}

void LocalCloud::showPromptWindow() {
    const std::string name = getDocumentDeviceName();
    const double date = documentDate();
    debugLog("LocalCloud::showPromptWindow - Document was modified on %s (%.0f) by '%s'",
             formatCloudDate(date).c_str(), date, name.c_str());
    const std::string shown = shownDeviceName(name);
    const std::string dateText = formatCloudDate(date);
    setConfirmMessage(kPromptKey, getLabel(kLabelConfirmCloudLoad, shown.c_str(), dateText.c_str()));
    Object* window = showConfirmPrompt(kPromptKey, SpecificFunctor(this, &LocalCloud::onPromptConfirmed), -1);
    promptWindow = window;
    if (auto* dispatcher = dynamic_cast<EventDispatcher*>(window))
        dispatcher->addEventListener(kPromptCancelled, SpecificFunctor(this, &LocalCloud::onPromptClosed));
    dispatchEvent(PROMPT_SHOWN);
}

void LocalCloud::onPromptConfirmed(Event* event) {
    // Answered: a top layer that reuses the window must not call us again.
    onPromptClosed(event);
    transferAccepted = true;
    loadDataFromCloud();
    setConfirmMessage(kDownloadingKey, getLabel(kLabelDownloading));
    showPrompt(kDownloadingKey, kDownloadingPromptKind);
    dispatchEvent(DOWNLOAD_STARTED, this);
}

void LocalCloud::onPromptClosed(Event* event) {
    ReferenceObject* target = event ? static_cast<ReferenceObject*>(event->target) : promptWindow.get();
    auto* window = dynamic_cast<EventDispatcher*>(target);
    if (!window) return;
    window->removeEventListener(kPromptConfirmed, SpecificFunctor(this, &LocalCloud::onPromptConfirmed));
    window->removeEventListener(kPromptCancelled, SpecificFunctor(this, &LocalCloud::onPromptClosed));
}

void LocalCloud::reportDownloadFailure() {
    showAlert(getLabel(kLabelErrorGeneric));
    dispatchEvent(DOWNLOAD_FAILED, this);
}

void LocalCloud::transferFromDocToDataManager() {
    if (!available || !enabled || !hasDocument()) return;
    std::string bytes;
    bool current = true;
    double date = 0.0;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        if (!document_) return;
        current = document_->isCurrentFormat();
        bytes = std::string(CloudDocument::saveDataOf(document_->data(), current));
        date = document_->modificationDate();
    }
    if (bytes.empty()) {
        logMessage("LocalCloud::transferFromDocToDataManager - No data saved on the cloud, keeping local data");
        return;
    }
    // The cloud's bytes come from another machine: checked whole before the
    // local save or its backup changes.
    std::string why;
    if (!isValidSave(bytes, &why)) {
        logMessage("LocalCloud::transferFromDocToDataManager - The cloud data is damaged (%s), keeping local data",
                   why.c_str());
        closeWindowNamed(kDownloadingKey);
        reportDownloadFailure();
        return;
    }
    debugLog("LocalCloud::transferFromDocToDataManager - Writing local data to local file before overwriting...");
    {
        FileBuffer local = DataManager::load();
        // No local save: nothing is replaced, and an earlier backup stays.
        if (local.hasBuffer() && local.size() > 0 &&
            DataManager::writeFile(kBackupFileName, local.data(), static_cast<std::size_t>(local.size()), true,
                                   false))
            addCloudFile(kBackupFileName);
    }
    if (!DataManager::loadFromBuffer(bytes.data(), bytes.size(), true)) {
        logMessage("LocalCloud::transferFromDocToDataManager - The cloud data could not be loaded, keeping local data");
        closeWindowNamed(kDownloadingKey);
        reportDownloadFailure();
        return;
    }
    DataManager::beginBatch();
    DataManager::setDouble(kDateKey, SaveStore::kDeviceSection, date);
    lastSeenDocumentDate = date;
    // The backup just written is this transfer's: an older one in the cloud
    // must not replace it.
    for (const std::string& name : cloudFileNames())
        if (name != kBackupFileName) downloadFileFromCloud(name);
    debugLog("LocalCloud::transferFromDocToDataManager - Local data overwritten with cloud data");
    IStore::getInstance()->loadPurchaseCounts("");
    DataManager::endBatch();
    transferDone = true;
}

void LocalCloud::reportOpenFailure() {
    if (autoDownload) {
        setAutoUpload(false);
        setAutoDownload(false);
    }
    // Only an open the player asked for is reported.
    if (closeWindowNamed(kDownloadingKey)) reportDownloadFailure();
}

void LocalCloud::completeTransfer() {
    closeWindowNamed(kDownloadingKey);
    dispatchEvent(TRANSFER_DONE, this);
    if (restartAfterTransfer) {
        if (KeldApplication* application = KeldApplication::current())
            application->setState(KeldApplication::DEFAULT_STATE);
    }
}

void LocalCloud::finishUpload() {
    if (!promptWindowOpen())
        closeWindowNamed(kPromptKey);
    else
        onPromptClosed(nullptr);  // left on screen, but answering it changes nothing
    KeldApplication* application = KeldApplication::current();
    const bool suspended = application && application->isSuspended();
    // While suspended the value waits for the next save: no write now.
    if (suspended) DataManager::beginBatch();
    DataManager::setDouble(kDateKey, SaveStore::kDeviceSection, lastSeenDocumentDate);
    if (suspended) DataManager::endBatchWithoutSave();
}

bool LocalCloud::requestUpload() {
    if (!available || !enabled || !documentOpened || !hasDocument()) return false;
    if (!DataManager::waitForSave()) return false;
    saveRequested = true;
    return true;
}

std::string LocalCloud::getLastSyncDateText() { return formatCloudDate(lastSeenDocumentDate); }

std::string LocalCloud::getDocumentDateText() {
    std::lock_guard<std::mutex> lock(stateMutex_);
    return document_ ? formatCloudDate(document_->modificationDate()) : std::string();
}

std::string LocalCloud::getDocumentDeviceName() {
    std::lock_guard<std::mutex> lock(stateMutex_);
    if (!document_) return {};
    return CloudDocument::deviceNameOf(document_->data(), document_->isCurrentFormat());
}

// --- The document ---------------------------------------------------------------------------

bool LocalCloud::hasDocument() {
    std::lock_guard<std::mutex> lock(stateMutex_);
    return document_ != nullptr;
}

std::string LocalCloud::documentPath() {
    std::lock_guard<std::mutex> lock(stateMutex_);
    return document_ ? document_->path() : std::string();
}

std::string LocalCloud::documentData() {
    std::lock_guard<std::mutex> lock(stateMutex_);
    return document_ ? document_->data() : std::string();
}

double LocalCloud::documentDate() {
    std::lock_guard<std::mutex> lock(stateMutex_);
    return document_ ? document_->modificationDate() : 0.0;
}

std::vector<std::string> LocalCloud::cloudFileNames() {
    std::lock_guard<std::mutex> lock(stateMutex_);
    return {cloudFiles_.begin(), cloudFiles_.end()};
}

std::optional<std::vector<std::string>> LocalCloud::queryResults() {
    std::lock_guard<std::mutex> lock(stateMutex_);
    return query_;
}

void LocalCloud::deleteDocument() {
    std::unique_ptr<CloudDocument> gone;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        gone = std::move(document_);
    }
    if (gone) debugLog("LocalCloud::deleteDocument - Document deleted");
}

void LocalCloud::loadDataFromCloud() {
    if (!available || !enabled) return;
    busy = true;
    if (hasDocument()) {
        deleteDocument();
        queryRequested = true;
        return;
    }
    std::vector<std::string> results;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        if (!query_) {
            queryRequested = true;
            return;
        }
        results = *query_;
    }
    debugLog("LocalCloud::loadDataFromCloud - Query finished, found %d file(s)", static_cast<int>(results.size()));
    // The last current document wins; without one the first old one.
    std::string chosen;
    for (const std::string& name : results) {
        debugLog("LocalCloud::loadDataFromCloud - Found %s", name.c_str());
        if (CloudDocument::isCurrentFormatName(name)) {
            chosen = name;
        } else if (chosen.empty()) {
            std::string lower = name;
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (lower.find(kOldFileName) != std::string::npos || lower.find(kOldestFileName) != std::string::npos)
                chosen = name;
        }
    }
    if (chosen.empty()) {
        documentOpened = true;
        debugLog("LocalCloud::loadDataFromCloud - Document didn't exist");
        saveNewDocument();
        std::lock_guard<std::mutex> lock(stateMutex_);
        query_.reset();
        queryExists_ = false;
        return;
    }
    debugLog("LocalCloud::loadDataFromCloud - Data results found");
    deleteDocument();
    auto document = std::make_unique<CloudDocument>(cloudFolder_ + chosen);
    bool opened;
    {
        // Another device's save holds the lock until its file is whole.
        CloudFolderLock lock(cloudFolder_ + kLockFileName, false, lockWaitSeconds_);
        if (!lock.held()) {
            logMessage("LocalCloud::loadDataFromCloud - Timed out waiting for document to become available");
            busy = false;
            return;
        }
        opened = document->open();
    }
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        document_ = std::move(document);
        query_.reset();
        queryExists_ = false;
    }
    onDocumentOpened(opened);
}

void LocalCloud::onDocumentOpened(bool success) {
    if (success) {
        debugLog("LocalCloud::loadDataFromCloud - Document successfully opened, last modified on %s",
                 formatCloudDate(documentDate()).c_str());
        if (!documentOpened) {
            documentOpened = true;
            if (autoDownload) promptRequested = true;
        } else if (transferAccepted) {
            transferPending = true;
            transferAccepted = false;
        }
    } else {
        logMessage("LocalCloud::loadDataFromCloud - Document failed to open");
        deleteDocument();
        openFailed = true;
        documentOpened = false;
        transferAccepted = false;
    }
    busy = false;
}

void LocalCloud::saveNewDocument() {
    debugLog("LocalCloud::saveNewDocument - Creating new document");
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        document_ = std::make_unique<CloudDocument>(cloudFolder_ + CloudDocument::kFileName);
        lastSeenDocumentDate = document_->modificationDate();
    }
    busy = false;
    requestUpload();
}

void LocalCloud::saveDocument() {
    FileBuffer save = DataManager::load();
    bool saved = false;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        if (document_) {
            std::string bytes =
                CloudDocument::build(document_->isCurrentFormat(), deviceName(), save.view());
            save.reset();
            CloudFolderLock folderLock(cloudFolder_ + kLockFileName, true, lockWaitSeconds_);
            if (folderLock.held()) {
                if (document_->changedOnDisk()) {
                    // Another device saved since this one opened it: this
                    // device's version wins.
                    logMessage("LocalCloud::stateChanged - %s: In Conflict", document_->fileName().c_str());
                }
                saved = document_->save(std::move(bytes));
            }
        }
    }
    onDocumentSaved(saved);
}

void LocalCloud::onDocumentSaved(bool success) {
    lastSeenDocumentDate = documentDate();
    if (!success) {
        logMessage("LocalCloud::onMainThreadUpdate - Failed to save local data to the cloud");
        pendingUploadEvent = UPLOAD_FAILED;
    } else {
        for (const std::string& name : cloudFileNames()) uploadFileToCloud(name);
        debugLog("LocalCloud::onMainThreadUpdate - Local data saved to the cloud on %s",
                 formatCloudDate(lastSeenDocumentDate).c_str());
        pendingUploadEvent = UPLOAD_DONE;
    }
    busy = false;
}

// --- Steps -------------------------------------------------------------------------------------

void LocalCloud::runQuery() {
    std::vector<std::pair<double, std::string>> files;
    for (const auto& [name, path] : File::listDirectory(cloudFolder_)) {
        struct stat info {};
        if (name.empty() || name.front() == '.' || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        files.emplace_back(CloudDocument::fileDate(path), name);
    }
    // Oldest first, ties by name: the newest current document comes last.
    std::sort(files.begin(), files.end());
    std::vector<std::string> names;
    names.reserve(files.size());
    for (auto& file : files) names.push_back(std::move(file.second));
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        query_ = std::move(names);
        queryExists_ = true;
    }
    debugLog("LocalCloud::onMainThreadUpdate - Executing query to find data");
}

void LocalCloud::onMainThreadUpdate() {
    if (const int answer = lookupAnswer_.exchange(0)) {
        initWithUrl(answer == 1);
        lookupRunning_ = false;
    }
    if (!available || !enabled) return;
    bool queryWaits = false;
    if (queryRequested) {
        if (openFailed) {
            queryWaits = true;
        } else {
            queryRequested = false;
            runQuery();
            // The listing is whole at once: it has finished gathering.
            loadDataFromCloud();
        }
    }
    if (saveRequested && !busy && !queryWaits) {
        busy = true;
        bool current = false;
        bool exists = false;
        {
            std::lock_guard<std::mutex> lock(stateMutex_);
            exists = document_ != nullptr;
            if (exists) current = document_->isCurrentFormat();
        }
        saveRequested = false;
        if (!exists) {
            busy = false;
        } else if (!current) {
            // An old document is never overwritten.
            deleteDocument();
            saveNewDocument();
        } else {
            saveDocument();
        }
    }
}

void LocalCloud::onUpdate() {
    if (!enabled) return;
    const float step = frameStep();
    uploadTimer += step;
    promptTimer += step;
    const bool uploadDue = autoUpload && periodicUpload && uploadInterval >= 1 &&
                           uploadTimer >= static_cast<float>(uploadInterval);
    if (!available) {
        if (uploadDue) {
            dispatchEvent(UPLOAD_DUE, this);
            uploadTimer = 0.0f;
        }
        return;
    }
    if (loadRequested.exchange(false)) loadDataFromCloud();
    if (openFailed) {
        if (!queryRequested) reportOpenFailure();
        openFailed = false;
    }
    if (transferDone.exchange(false)) completeTransfer();
    if (const int event = pendingUploadEvent.exchange(0)) {
        finishUpload();
        dispatchEvent(event);
    }
    if (promptRequested && hasDocument()) {
        promptForTransfer();
        promptRequested = false;
        return;
    }
    if (transferPending) {
        transferFromDocToDataManager();
        transferPending = false;
        return;
    }
    if (busy || saveRequested || queryRequested || queryExists_) return;
    if (autoDownload && periodicPromptCheck && promptTimer >= 5.0f) {
        promptForTransfer();
        promptTimer = 0.0f;
    }
    if (uploadDue) {
        if (!requestUpload()) dispatchEvent(UPLOAD_DUE, this);
        uploadTimer = 0.0f;
    }
}

void LocalCloud::onApplicationDestroying() {
    if (!initialized) return;
    deleteDocument();
    lastSeenDocumentDate = 0.0;
    available = false;
    initialized = false;
}

}  // namespace keld::linux_platform
