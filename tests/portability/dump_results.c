/* Sends one synthetic signal through every algorithm that a caller can open, and prints the results
 * for compare.awk. A line is: label, absolute tolerance, relative tolerance, values. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zpsdk/dsp.h>
#include <zpsdk/dsp_interface.h>
#include <zpsdk/host.h>

enum { RATE = 44100, FRAMES = 20 * RATE, NOTE_FRAMES = RATE / 4 };

static const zpsdk_dsp_interface* table;
static int16_t samples[2 * FRAMES];

static void check(zpsdk_result result, uint32_t id) {
    if (result != ZPSDK_SUCCESS) {
        fprintf(stderr, "algorithm %u: result 0x%08x\n", (unsigned)id, (unsigned)result);
        exit(EXIT_FAILURE);
    }
}

/* Fading sawtooth notes over a little noise, with a pause in the middle. Integers only, so that the
 * signal is the same everywhere. */
static void synthesise(void) {
    uint32_t random = 1;
    uint32_t hertz[2] = {0, 0};
    for (uint32_t i = 0; i < 2 * FRAMES; ++i) {
        const uint32_t frame = i / 2;
        const int32_t left = NOTE_FRAMES - (int32_t)(frame % NOTE_FRAMES);
        random = random * 1664525 + 1013904223;
        if (left == NOTE_FRAMES) {
            hertz[i % 2] = 110 + (random >> 23);
        }
        const int32_t saw = (int32_t)(frame * hertz[i % 2] % RATE) - RATE / 2;
        const int32_t value = saw * left / (2 * NOTE_FRAMES) + (int32_t)(random >> 24) - 128;
        samples[i] = (int16_t)(frame / RATE == 10 ? 0 : value);
    }
}

static float floatAt(const uint8_t* bytes) {
    float value = 0;
    memcpy(&value, bytes, sizeof value);
    return value;
}

static void printBytes(const uint8_t* data, uint64_t size, int tolerance) {
    printf(" %d 0", tolerance);
    for (uint64_t i = 0; i < size; ++i) {
        printf(" %d", data[i]);
    }
}

static void print16Bit(const uint8_t* data, uint64_t size) {
    printf(" 2 0");
    for (uint64_t i = 0; i < size; i += 2) {
        printf(" %d", data[i] | data[i + 1] << 8);
    }
}

static void printTvr5(const uint8_t* data, uint64_t size) {
    printf(" 1e-3 1e-3");
    for (const uint8_t* record = data; record < data + size; record += 320) {
        uint8_t plain[316];
        for (int k = 0; k < 316; ++k) {
            plain[k] = record[k] ^ (uint8_t)(0x5a + k * (k - 1) / 2);
        }
        for (int k = 0; k < 316; k += 4) {
            printf(" %g", floatAt(plain + k));
        }
    }
}

static void printClassification(FingerprintBlock* block, const uint8_t* data) {
    const char* const keys[] = {ZPSDK_DSP_DATAINFO_CLASS, ZPSDK_DSP_DATAINFO_CHANNEL_CHANGE,
                                ZPSDK_DSP_DATAINFO_CONTENT_CHANGE};
    printf(" 1e-3 0");
    for (int i = 0; i < 3; ++i) {
        const char* answer = NULL;
        check(table->data_info_by_key(block, keys[i], &answer), 0);
        printf(" %s", answer);
    }
    for (int offset = 4; offset < 28; offset += 4) {
        printf(" %g", floatAt(data + offset));
    }
}

static int isClassifier(uint32_t id) {
    return id >= ZPSDK_DSP_ID_ACR_CHANNEL && id <= ZPSDK_DSP_ID_ACR_CHANNEL_AND_CONTENT;
}

typedef struct Run {
    uint32_t id;
    uint32_t blocks;
} Run;

static void printBlock(void* userData, DspInterfaceHandle* session, FingerprintBlock* block) {
    Run* run = userData;
    const void* data = NULL;
    uint64_t size = 0;
    uint64_t durationUs = 0;
    uint64_t timestampUs = 0;
    (void)session;
    check(table->block_fields(block, &data, &size, &durationUs, &timestampUs, NULL, &run->blocks),
          run->id);
    printf("%u:%u:%.0f+%.0f", (unsigned)run->id, (unsigned)run->blocks, (double)timestampUs,
           (double)durationUs);
    if (isClassifier(run->id)) {
        printClassification(block, data);
    } else if (run->id == ZPSDK_DSP_ID_TVR5) {
        printTvr5(data, size);
    } else if (run->id <= ZPSDK_DSP_ID_TESSIMO_R || run->id == ZPSDK_DSP_ID_CHROMA) {
        print16Bit(data, size);
    } else {
        printBytes(data, size, run->id == ZPSDK_DSP_ID_FEX_MODULE ? 1 : 0);
    }
    printf("\n");
    table->free_block(block);
}

static void runSession(uint32_t id) {
    Run run = {id, 0};
    DspInterfaceHandle* session = NULL;
    uint8_t complete = 0;
    if (id == ZPSDK_DSP_ID_KELBRAND) {
        check(table->create_frame_session(id, 2, 1, 0, printBlock, &run, &session), id);
        for (int i = 0; i < 60; ++i) {
            check(table->write_frames(session, samples, 1, 1, 0, &complete), id);
        }
    } else {
        check(table->create_pcm_session(id, RATE, 2, 2, 0, printBlock, &run, &session), id);
        check(table->write_pcm(session, samples, sizeof samples, 0, &complete), id);
    }
    if (!isClassifier(id)) {
        check(table->end_of_write(session, NULL), id);
    }
    check(run.blocks > 0 ? ZPSDK_SUCCESS : ZPSDK_DSP_NO_RESULT, id);
    table->release_session(session);
}

static void runStream(const char* name) {
    void* user = NULL;
    DspFeatureHandle* stream = NULL;
    const char* text = NULL;
    check(zpsdk_host_create_user(&user), 0);
    check(zpsdk_dsp_feature_audio_begin(user, name, RATE, 16, 2, &stream), 0);
    check(zpsdk_dsp_feature_audio_write(stream, samples, sizeof samples, NULL), 0);
    check(zpsdk_dsp_feature_end_of_write(stream), 0);
    check(zpsdk_dsp_feature_retrieve_data(stream, NULL, &text), 0);
    printf("%s 0 0 %s\n", name, text);
    check(zpsdk_dsp_feature_release(stream), 0);

    /* A refusal travels as an exception inside the module, and is logged through the data imports.
     */
    zpsdk_manager_log_flags[0xa1] = ZPSDK_LOG_ERROR;
    printf("stale 0 0 x%x\n", (unsigned)zpsdk_dsp_feature_release(stream));
    check(zpsdk_manager_handle_release(user), 0);
}

static void printLogLine(uint32_t line, const char* source, uint32_t category, zpsdk_result code,
                         const char* format, ...) {
    (void)line;
    (void)format;
    printf("log 0 0 %s %u x%x\n", source, (unsigned)category, (unsigned)code);
}

int main(void) {
    const ManagerHandle* manager = zpsdk_host_manager();
    const void* acquired = NULL;
    zpsdk_manager_log_callback = printLogLine;
    check(zpsdk_dsp_initialize(manager), 0);
    check(manager->acquire_interface(ZPSDK_DSP_INTERFACE, NULL, NULL, &acquired), 0);
    table = acquired;

    synthesise();
    for (uint32_t id = 1; id <= ZPSDK_DSP_ID_ACR_CHANNEL_AND_CONTENT; ++id) {
        const int isPatch = id >= ZPSDK_DSP_ID_PATCH && id <= ZPSDK_DSP_ID_PATCH_LOW_CONTRAST;
        if (id != ZPSDK_DSP_ID_LUMO_12_TONES && !isPatch) {
            runSession(id);
        }
    }
    runSession(ZPSDK_DSP_ID_TEST);
    runStream("QUOR-Q-3s-MQ");
    check(zpsdk_dsp_shutdown(), 0);
    return EXIT_SUCCESS;
}
