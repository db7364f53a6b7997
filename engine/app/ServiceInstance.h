#pragma once
// The current instance of a platform service: the installed one (owned) or
// the service's default, made on first use and never destroyed. Installing
// resets first; installing the current one again changes nothing.

namespace keld {

template <class Service>
class ServiceInstance {
public:
    Service* current() { return installed_ ? installed_ : defaultInstance(); }
    Service* defaultInstance() {
        static auto* const fallback = new Service();  // never destroyed
        return fallback;
    }
    // Null or the default leave the default current.
    void install(Service* service) {
        if (service && service == installed_) return;
        reset();
        if (service && service != defaultInstance()) installed_ = service;
    }
    void reset() {
        Service* previous = installed_;
        installed_ = nullptr;
        delete previous;
    }

private:
    Service* installed_ = nullptr;
};

}  // namespace keld
