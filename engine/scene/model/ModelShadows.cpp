#include "engine/graphics/material/RenderRecord.h"
#include "engine/scene/model/Model.h"
#include "engine/scene/model/ShadowCasterJob.h"

namespace keld {

void Model::submitShadowVolumeCaster(RenderRecord*) {}
void Model::submitShadowMapCasters(RenderRecord*) {}
void Model::setupShadowRecord(RenderRecord*, KeldModel*, int32_t) {}
int Model::getLightingBounds() { return 0; }
void Model::updateShadowSettings() {}
void Model::setupShadowMapCasters(bool) {}
void Model::setupShadowVolumes(bool) {}
void Model::resizeCasterJobs(int32_t) {}
void Model::submitEntryShadowCasters(DrawEntry&) {}
void Model::submitRecordShadows(RenderRecord*) {}
void Model::enablePreRenderCallback() {}
void Model::disablePreRenderCallback() {}
void Model::onPreRender() {}
bool Model::isVertexAnimated(const KeldModel&) { return false; }
void Model::deleteCasterJobs() {
    for (ShadowCasterJob* job : casterJobs) delete job;
    casterJobs.clear();
}

}  // namespace keld
