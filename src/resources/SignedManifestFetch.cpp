/*
 * Downloads a manifest and, when asked, its detached signature side by side. The constructor sends
 * the requests, a coroutine or polling of Done() waits for them, and then Succeeded() judges the
 * result. A null _sigReq is the shared mark that no signature is required, and the other methods
 * branch on it.
 */
#include "resources/SignedManifestFetch.h"

#include "resources/ManifestSigner.h"
#include "resources/ProgressWatch.h"
#include "shell/DebugUtil.h"

namespace resources {

SignedManifestFetch::SignedManifestFetch(std::string url, bool withSignature) : _url(std::move(url)) {
    _req = engine::WebRequest::Get(_url);
    _req->Send();
    if (withSignature) {
        _sigReq = engine::WebRequest::Get(_url + ManifestSigner::SIGNATURE_SUFFIX);
        _sigReq->Send();
    }
}

bool SignedManifestFetch::Done() const { return _req->isDone() && (!_sigReq || _sigReq->isDone()); }

void SignedManifestFetch::Abort() {
    _req->Abort();
    if (_sigReq) _sigReq->Abort();
}

// Meant for after Done(). With a signature required, a good transfer is not enough: the signature
// is checked over the manifest's raw bytes, and a failed check logs again on a repeated call.
bool SignedManifestFetch::Succeeded() const {
    if (!_req->error().empty()) return false;
    if (!_sigReq) return true;
    // Downloaded code is only trusted through a manifest signed by the publisher.
    if (!_sigReq->error().empty() ||
        !ManifestSigner::Verify(ManifestSigner::ConfiguredPublicKey(), _req->bytes(), _sigReq->bytes())) {
        shell::DebugUtil::MyLogError("manifest signature missing or wrong: {0}", _url);
        return false;
    }
    return true;
}

// Ask after Succeeded() returned false: the last text is what remains when neither transfer
// reports an error.
std::string SignedManifestFetch::FailureReason() const {
    if (!_req->error().empty()) return _req->error();
    if (_sigReq && !_sigReq->error().empty()) return "signature " + _url + ManifestSigner::SIGNATURE_SUFFIX + ": " + _sigReq->error();
    return "signature missing or wrong";
}

// The references are written across frames, so the caller's variables must outlive the coroutine.
engine::Routine SignedManifestFetch::WaitDoneOrStalled(float& lastProgress, double& lastProgressTime, double limit,
                                                       bool& stalled) {
    stalled = false;
    lastProgress = 0;
    lastProgressTime = engine::Time::realtimeSinceStartup();
    while (!Done()) {
        // Progress is read from the manifest request alone, while the loop also waits for the
        // signature.
        if (ProgressStalled(_req->progress(), lastProgress, lastProgressTime, limit)) {
            stalled = true;
            Abort();
            co_return;
        }
        co_await engine::NextFrame();
    }
}

}  // namespace resources
