#include "resources/SignedManifestFetch.h"

#include "resources/ManifestSigner.h"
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

}  // namespace resources
