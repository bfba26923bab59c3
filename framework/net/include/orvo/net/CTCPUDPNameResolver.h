#pragma once

#include "orvo/net/INetNameResolver.h"

namespace orvo::net {

// Resolves "tcp" and "udp" URIs (scheme without regard to case): the host is
// looked up as the "dns" URI "dns:" + host through the process-wide manager,
// and a "tcp" answer becomes a TCP address with the URI's port (-1 without
// one). There are no UDP addresses: "udp" gives null after the lookup.
class CTCPUDPNameResolver : public CObject, public virtual INetNameResolver {
public:
    // Wraps the "dns" resolution of a "tcp" or "udp" URI.
    class CResolution : public CObject, public virtual INetNameResolution {
    public:
        // Keeps a copy of the URI.
        CResolution(const IURI* uri, P<INetNameResolution> inner);

        P<IURI> getName() const override;
        bool isFinished() override;
        void wait() override;
        // For "tcp": the TCP address, made once and then the same object on
        // every call; null before the inner resolution has a result. For
        // "udp": always null.
        P<INetAddress> getResult() override;
        void cancel() override;

    private:
        P<IURI> m_uri;
        P<INetNameResolution> m_inner;
        P<INetAddress> m_result;
    };

    // Answers of the lookup that are not IPv4 addresses throw CCastError.
    P<INetAddress> tryResolve(const IURI* uri) override;
    // Other schemes throw CURITypeNotSupportedError; a host that is not found
    // throws the manager's error for the "dns" URI.
    P<INetAddress> resolve(const IURI* uri) override;
    P<INetNameResolution> tryStartResolution(const IURI* uri) override;
    P<INetNameResolution> startResolution(const IURI* uri) override;
};

} // namespace orvo::net
