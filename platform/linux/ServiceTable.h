#pragma once
// The registration table: every platform service of this machine, installed
// on its creation event and removed on its tear-down event while a plug-in
// runs. A new service is one more row in ServiceTable.cpp: its name, the
// event that creates it and the function that installs it, the event that
// tears it down and the function that restores the interface's default.

#include <string>
#include <vector>

#include "engine/core/object/Event.h"
#include "engine/core/object/Reference.h"

namespace keld::linux_platform {

class LinuxPlugin;

struct ServiceRow {
    const char* name;
    int installOn;
    void (*install)(LinuxPlugin& plugin);
    int removeOn;
    // Restores the default when this row's service is the current one.
    void (*remove)();
    // Only a plug-in with a window installs it.
    bool needsWindow;
};

// Every row, in installation order.
const std::vector<ServiceRow>& serviceTable();
// The row of that name, or null.
const ServiceRow* findServiceRow(const std::string& name);

// One plug-in's listeners for the rows it installs.
class ServiceRegistration : public ReferenceObject {
public:
    explicit ServiceRegistration(LinuxPlugin& plugin);
    ~ServiceRegistration() override;
    ServiceRegistration(const ServiceRegistration&) = delete;
    ServiceRegistration& operator=(const ServiceRegistration&) = delete;

    // Listens for these rows from now on (none before): every row, or the
    // rows of a window-less plug-in. Unknown names are ignored.
    void listenAll(bool hasWindow);
    void listen(const std::vector<std::string>& names);
    // Stops listening and restores the default of every row installed.
    void stop();

    const std::vector<const ServiceRow*>& rows() const { return rows_; }

private:
    void onEvent(Event* event);
    void addListeners();
    void removeListeners();

    LinuxPlugin& plugin_;
    std::vector<const ServiceRow*> rows_;
    std::vector<const ServiceRow*> installed_;
    std::vector<int> events_;
};

}  // namespace keld::linux_platform
