// Host of the shared precompiled wx header.
