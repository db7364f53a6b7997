#include "engine/app/Cloud.h"

namespace keld {

namespace {

ICloud*& installedCloud() {
    static ICloud* installed = nullptr;
    return installed;
}

}  // namespace

ICloud::ICloud() { className_ = "ICloud"; }

ICloud::~ICloud() = default;

ICloud* ICloud::getDefault() {
    static auto* const cloud = new ICloud();  // never destroyed
    return cloud;
}

ICloud* ICloud::getInstance() {
    ICloud* installed = installedCloud();
    return installed ? installed : getDefault();
}

void ICloud::setInstance(ICloud* cloud) {
    if (cloud && cloud == installedCloud()) return;
    resetInstance();
    if (cloud && cloud != getDefault()) installedCloud() = cloud;
}

void ICloud::resetInstance() {
    ICloud* previous = installedCloud();
    installedCloud() = nullptr;
    delete previous;
}

}  // namespace keld
