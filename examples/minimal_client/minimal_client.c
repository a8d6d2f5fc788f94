/* Fingerprints raw 16-bit mono PCM at 44100 Hz from standard input. */
#include <stdio.h>
#include <zpsdk/dsp.h>
#include <zpsdk/host.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(void) {
    void* user = NULL;
    DspFeatureHandle* stream = NULL;
    const char* text = NULL;
    char pcm[16384];
    size_t size = 0;

#ifdef _WIN32
    /* In text mode a 0x1A byte would end the audio, and CR LF would lose its CR. */
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    zpsdk_result result = zpsdk_dsp_initialize(zpsdk_host_manager());
    if (result == ZPSDK_SUCCESS) {
        result = zpsdk_host_create_user(&user);
    }
    if (result == ZPSDK_SUCCESS) {
        result = zpsdk_dsp_feature_audio_begin(user, "QUOR-Q-3s-MQ", 44100, 16, 1, &stream);
    }
    while (result == ZPSDK_SUCCESS && (size = fread(pcm, 1, sizeof pcm, stdin)) > 0) {
        result = zpsdk_dsp_feature_audio_write(stream, pcm, size, NULL);
    }
    if (result == ZPSDK_SUCCESS) {
        result = zpsdk_dsp_feature_end_of_write(stream);
    }
    if (result == ZPSDK_SUCCESS) {
        result = zpsdk_dsp_feature_retrieve_data(stream, NULL, &text);
    }
    if (text != NULL) {
        puts(text);
    } else {
        fprintf(stderr, "No fingerprint (result 0x%08x).\n", (unsigned)result);
    }

    zpsdk_dsp_feature_release(stream);
    zpsdk_manager_handle_release(user);
    zpsdk_dsp_shutdown();
    return text != NULL ? 0 : 1;
}
