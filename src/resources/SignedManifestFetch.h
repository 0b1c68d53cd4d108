#pragma once
// SignedManifestFetch: one attempt at downloading a manifest and, when one is required, its
// detached signature ("<url>.sig") at the same time.
#include <memory>
#include <string>

#include "platform/engine/time/Routine.h"
#include "platform/engine/web/WebRequest.h"

namespace resources {

class SignedManifestFetch {
public:
    // Sends the manifest request, and the signature request when withSignature.
    SignedManifestFetch(std::string url, bool withSignature);

    const std::shared_ptr<engine::WebRequest>& manifest() const { return _req; }
    // Both requests have finished.
    bool Done() const;
    void Abort();
    // The manifest arrived and, when a signature is required, it verifies with the configured public
    // key (no key: it does not). A missing or wrong signature is logged as an error.
    bool Succeeded() const;
    // Why the attempt failed: the manifest's or the signature's transfer error, or the signature.
    std::string FailureReason() const;
    // Waits frame by frame until Done(), or until the manifest's progress has not moved for more
    // than `limit` seconds of real time; then aborts and sets `stalled`. The caller's stall-watch
    // fields (last progress, time it was seen) are reset at the start.
    engine::Routine WaitDoneOrStalled(float& lastProgress, double& lastProgressTime, double limit, bool& stalled);

private:
    std::string _url;
    std::shared_ptr<engine::WebRequest> _req, _sigReq;
};

}  // namespace resources
