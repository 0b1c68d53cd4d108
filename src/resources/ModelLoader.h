#pragma once
// ModelLoader: fetches one downloadable model bundle (sub-path + ".ab") from the server unless
// the hot-update directory already holds the version the model manifests name. Same states and
// attempts as ResLoader, with a 10 s stall limit; progress is reported only up to 0.85 while the
// request runs. Stores the file, updates and saves the local model manifest, then completes.
#include "resources/ResLoader.h"

namespace resources {

class ModelLoader : public ResLoader {
public:
    static constexpr double MODEL_ERR_TIMEOUT = 10.0;

protected:
    double StallLimit() const override { return MODEL_ERR_TIMEOUT; }
    engine::Routine Fetch() override;
    void SetProgress(float value) override;

private:
    bool _requesting = false;
    void Complete();
};

}  // namespace resources
