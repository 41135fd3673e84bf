// Compiled with one folder's include view and one header (VARNOCK_PROBE_HEADER);
// whether it compiles tells whether that folder can see the header.
#include VARNOCK_PROBE_HEADER

int VarnockLayerProbe() {
    return 0;
}
