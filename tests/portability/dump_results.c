/* Prints results for compare.awk, which wants them the same on every system, to the byte.
 *
 *   dump_results                        one synthetic signal through every algorithm that a caller
 *                                       can open, value by value
 *   dump_results PCM RATE CHANNELS      raw 16-bit little-endian audio through every algorithm of
 *                                       the README, as a digest of each KiB of its output
 *
 * A line is a label and values. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zpsdk/dsp.h>
#include <zpsdk/dsp_interface.h>
#include <zpsdk/host.h>

enum { RATE = 44100, FRAMES = 20 * RATE, NOTE_FRAMES = RATE / 4 };

/* The module's function table, set once in main; the session functions and their callbacks call
   through it. */
static const zpsdk_dsp_interface* table;
/* Left and right samples alternate. */
static int16_t samples[2 * FRAMES];

/* Ends the program on any result but success, so callers go on without handling errors. The id
   only labels the message and is 0 where the caller has none at hand. */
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
        /* Falls from 11025 to 1 in the course of a note and scales its amplitude, which makes the
           fade. */
        const int32_t left = NOTE_FRAMES - (int32_t)(frame % NOTE_FRAMES);
        random = random * 1664525 + 1013904223;
        if (left == NOTE_FRAMES) {
            /* The first frame of a note draws a new pitch for each channel: the top 9 bits give
               110 to 621 Hz. */
            hertz[i % 2] = 110 + (random >> 23);
        }
        /* The product stays below 882000 x 621, about 548 million, so it does not wrap; the
           sawtooth runs from -22050 to 22049. */
        const int32_t saw = (int32_t)(frame * hertz[i % 2] % RATE) - RATE / 2;
        /* At full strength the product is about 243 million, within 32 bits. After the division
           the tone lies within 11025 either way and the noise adds -128 to 127, so the sum fits in
           16 bits. */
        const int32_t value = saw * left / (2 * NOTE_FRAMES) + (int32_t)(random >> 24) - 128;
        /* The eleventh second is silent, but the generator and the pitches advance through it as
           usual. */
        samples[i] = (int16_t)(frame / RATE == 10 ? 0 : value);
    }
}

static void printBytes(const uint8_t* data, uint64_t size) {
    for (uint64_t i = 0; i < size; ++i) {
        printf(" %d", data[i]);
    }
}

static void print16Bit(const uint8_t* data, uint64_t size) {
    for (uint64_t i = 0; i < size; i += 2) {
        /* Puts the low byte first whatever the machine's own byte order, and prints the value as
           unsigned, 0 to 65535. The size has to be even. */
        printf(" %d", data[i] | data[i + 1] << 8);
    }
}

/* A TVR5 record's floats, as their bits. */
static void printTvr5(const uint8_t* data, uint64_t size) {
    for (const uint8_t* record = data; record < data + size; record += 320) {
        uint8_t plain[316];
        for (int k = 0; k < 316; ++k) {
            /* The mask depends only on the position in the record and is cut to 8 bits; it starts
               0x5a, 0x5a, 0x5b, 0x5d. */
            plain[k] = record[k] ^ (uint8_t)(0x5a + k * (k - 1) / 2);
        }
        for (int k = 0; k < 316; k += 4) {
            /* The cast comes before the shift because a top byte of 128 or more would overflow a
               signed int. Hexadecimal bits show differences that rounded decimals could hide. */
            printf(" %08lx", (unsigned long)(plain[k] | plain[k + 1] << 8 | plain[k + 2] << 16 |
                                             (uint32_t)plain[k + 3] << 24));
        }
    }
}

/* Prints the three answers that the block gives by key, then its raw bytes. */
static void printClassification(FingerprintBlock* block, const uint8_t* data, uint64_t size) {
    const char* const keys[] = {ZPSDK_DSP_DATAINFO_CLASS, ZPSDK_DSP_DATAINFO_CHANNEL_CHANGE,
                                ZPSDK_DSP_DATAINFO_CONTENT_CHANGE};
    for (int i = 0; i < 3; ++i) {
        const char* answer = NULL;
        check(table->data_info_by_key(block, keys[i], &answer), 0);
        printf(" %s", answer);
    }
    printBytes(data, size);
}

static int isClassifier(uint32_t id) {
    /* Relies on the classifier ids being consecutive. */
    return id >= ZPSDK_DSP_ID_ACR_CHANNEL && id <= ZPSDK_DSP_ID_ACR_CHANNEL_AND_CONTENT;
}

/* What runSession shares with printBlock through the user data: the id goes in, and the block
   count comes back. */
typedef struct Run {
    uint32_t id;
    uint32_t blocks;
} Run;

/* Receives each block of a session. The fields are read first, as they supply the data, the times
   and the running count; the block is freed last, once its data has been printed. */
static void printBlock(void* userData, DspInterfaceHandle* session, FingerprintBlock* block) {
    Run* run = userData;
    const void* data = NULL;
    uint64_t size = 0;
    uint64_t durationUs = 0;
    uint64_t timestampUs = 0;
    (void)session;
    check(table->block_fields(block, &data, &size, &durationUs, &timestampUs, NULL, &run->blocks),
          run->id);
    /* The times are printed as doubles, which hold whole numbers exactly up to 2 to the 53rd. */
    printf("%u:%u:%.0f+%.0f", (unsigned)run->id, (unsigned)run->blocks, (double)timestampUs,
           (double)durationUs);
    if (isClassifier(run->id)) {
        printClassification(block, data, size);
    } else if (run->id == ZPSDK_DSP_ID_TVR5) {
        printTvr5(data, size);
    } else if (run->id <= ZPSDK_DSP_ID_TESSIMO_R || run->id == ZPSDK_DSP_ID_CHROMA) {
        print16Bit(data, size);
    } else {
        printBytes(data, size);
    }
    printf("\n");
    table->free_block(block);
}

/* Opens a session, feeds it the synthetic signal and releases it; the output is printed by
   printBlock along the way. One id takes frames and gets the start of the sample array 60 times
   over, while the others take the whole signal in one write. */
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
    /* A session that delivered no block counts as a failure. The test comes after the end of
       writing, which may still bring out the last blocks. */
    check(run.blocks > 0 ? ZPSDK_SUCCESS : ZPSDK_DSP_NO_RESULT, id);
    /* The session was given the address of run, so it must not outlive this function. */
    table->release_session(session);
}

/* Takes one algorithm through the stream interface, from creating a user to releasing it, and
   prints the resulting document. */
static void runStream(const char* name) {
    void* user = NULL;
    DspFeatureHandle* stream = NULL;
    const char* text = NULL;
    check(zpsdk_host_create_user(&user), 0);
    check(zpsdk_dsp_feature_audio_begin(user, name, RATE, 16, 2, &stream), 0);
    check(zpsdk_dsp_feature_audio_write(stream, samples, sizeof samples, NULL), 0);
    check(zpsdk_dsp_feature_end_of_write(stream), 0);
    check(zpsdk_dsp_feature_retrieve_data(stream, NULL, &text), 0);
    printf("%s %s\n", name, text);
    check(zpsdk_dsp_feature_release(stream), 0);

    /* A refusal travels as an exception inside the module, and is logged through the data imports.
     */
    zpsdk_manager_log_flags[0xa1] = ZPSDK_LOG_ERROR;
    /* The handle was released just above, so this call is meant to be refused. Its result is
       printed instead of checked, which makes the error code part of the compared output. */
    printf("stale x%x\n", (unsigned)zpsdk_dsp_feature_release(stream));
    check(zpsdk_manager_handle_release(user), 0);
}

/* The track mode. */

/* The algorithms of the README's table that are opened by name; ACR is reached by its ids. */
static const char* const kNamedAlgorithms[] = {
    "QUOR-Q-3s-MQ",   "QUOR-Q-3s-VLQ", "QUOR-Q-3s-LQ", "QUOR-Q-3s-HQ", "QUOR-Q-3s-VHQ",
    "QUOR-Q-1.5s-LQ", "QUOR-Q-6s-MQ",  "QUOR-R",       "MicroQUOR-Q",  "NanoQUOR-Q",
    "Tessimo-Q",      "Tessimo-R",     "TVR5",         "FEXModule",    "Chroma"};

/* A smaller value places a difference more precisely but prints more lines. */
enum { DIGEST_BYTES = 1024 };

/* One input file and its format. The bytes are borrowed from runTrack, and the size counts bytes,
   not frames. */
typedef struct Audio {
    const char* label;
    const uint8_t* bytes;
    size_t size;
    uint32_t rate;
    uint32_t channels;
} Audio;

/* FNV-1a of 64 bits, over each KiB of an output: a line says where the first difference is. */
typedef struct Digest {
    char label[96];
    /* The hash so far, begun afresh after each printed line. */
    uint64_t state;
    /* Bytes hashed since the last line. */
    uint64_t filled;
    /* Position in the whole output of the first byte that the current hash covers. */
    uint64_t offset;
} Digest;

static void startDigest(Digest* digest, const Audio* audio, const char* algorithm) {
    snprintf(digest->label, sizeof digest->label, "%s:%s", audio->label, algorithm);
    digest->state = 0xcbf29ce484222325u;
    digest->filled = 0;
    digest->offset = 0;
}

static void flushDigest(Digest* digest) {
    /* Output that ends exactly on a KiB gets no empty last line. 2500 bytes give lines at 0, 1024
       and 2048, the last for 452 bytes; whoever fills a digest has to flush it at the end for that
       one. */
    if (digest->filled > 0) {
        printf("%s:%llu %016llx\n", digest->label, (unsigned long long)digest->offset,
               (unsigned long long)digest->state);
    }
    digest->offset += digest->filled;
    digest->state = 0xcbf29ce484222325u;
    digest->filled = 0;
}

static void digestBytes(Digest* digest, const void* data, uint64_t size) {
    const uint8_t* bytes = data;
    for (uint64_t i = 0; i < size; ++i) {
        /* The exclusive or comes before the multiplication; the reverse order would be a different
           hash, FNV-1. */
        digest->state = (digest->state ^ bytes[i]) * 0x100000001b3u;
        if (++digest->filled == DIGEST_BYTES) {
            flushDigest(digest);
        }
    }
}

/* The same writes on every system, of 1 to 8192 frames. */
static size_t nextWrite(uint32_t* random, const Audio* audio) {
    *random = *random * 1664525 + 1013904223;
    /* The top 13 bits give 0 to 8191, and adding 1 rules out an empty write. Two bytes per sample
       times the channels keeps each write to whole frames. */
    return (1 + (*random >> 19) % 8192) * 2 * audio->channels;
}

/* Digests the document, save the two times in it, which say how long the stream took. */
static void digestDocument(Digest* digest, const char* text) {
    /* In the order in which they are looked for: each search starts where the one before left off. */
    const char* const timed[] = {"<COMP_TIME", "<TOTAL_TIME"};
    const char* rest = text;
    for (int i = 0; i < 2; ++i) {
        const char* element = strstr(rest, timed[i]);
        const char* value = element != NULL ? strchr(element, '>') : NULL;
        if (value != NULL) {
            digestBytes(digest, rest, (uint64_t)(value + 1 - rest));
            /* Skips only the digits, so the tags on either side are still hashed: of
               <COMP_TIME>123</COMP_TIME> just the 123 is left out. If an element is absent,
               nothing is skipped for it. */
            rest = value + 1 + strspn(value + 1, "0123456789");
        }
    }
    digestBytes(digest, rest, strlen(rest));
}

static void runNamed(const Audio* audio, const char* name) {
    void* user = NULL;
    DspFeatureHandle* stream = NULL;
    const char* text = NULL;
    uint8_t complete = 0;
    /* The same seed for each algorithm, so that all get the same sequence of write sizes. */
    uint32_t random = 1;
    check(zpsdk_host_create_user(&user), 0);
    check(zpsdk_dsp_feature_audio_begin(user, name, audio->rate, 16, audio->channels, &stream), 0);
    /* Stops early once the stream reports that it is complete; the rest of the audio is then not
       written. */
    for (size_t at = 0, size = 0; at < audio->size && complete == 0; at += size) {
        size = nextWrite(&random, audio);
        /* Cuts the last write to what is left. */
        size = size < audio->size - at ? size : audio->size - at;
        check(zpsdk_dsp_feature_audio_write(stream, audio->bytes + at, size, &complete), 0);
    }
    check(zpsdk_dsp_feature_end_of_write(stream), 0);
    check(zpsdk_dsp_feature_retrieve_data(stream, NULL, &text), 0);
    Digest digest;
    startDigest(&digest, audio, name);
    digestDocument(&digest, text);
    flushDigest(&digest);
    check(zpsdk_dsp_feature_release(stream), 0);
    check(zpsdk_manager_handle_release(user), 0);
}

/* User data of digestClassification: one digest runs on through all blocks of the session. */
typedef struct Classification {
    uint32_t id;
    Digest digest;
} Classification;

static void digestClassification(void* userData, DspInterfaceHandle* session,
                                 FingerprintBlock* block) {
    Classification* run = userData;
    const char* const keys[] = {ZPSDK_DSP_DATAINFO_CLASS, ZPSDK_DSP_DATAINFO_CHANNEL_CHANGE,
                                ZPSDK_DSP_DATAINFO_CONTENT_CHANGE};
    const void* data = NULL;
    uint64_t size = 0;
    uint64_t fields[2] = {0, 0};
    (void)session;
    check(table->block_fields(block, &data, &size, &fields[0], &fields[1], NULL, NULL), run->id);
    digestBytes(&run->digest, fields, sizeof fields);
    digestBytes(&run->digest, data, size);
    for (int i = 0; i < 3; ++i) {
        const char* answer = NULL;
        check(table->data_info_by_key(block, keys[i], &answer), run->id);
        /* The terminating zero is hashed too and separates the answers; without it, "ab" then "c"
           would hash like "a" then "bc". */
        digestBytes(&run->digest, answer, strlen(answer) + 1);
    }
    /* The data is hashed before this, while the block still exists. */
    table->free_block(block);
}

/* Feeds a track to one classifier in the same varied writes as runNamed, but to its end, whatever
   the completion flag says. As in runSession, classifiers get no call for the end of writing. */
static void runClassifier(const Audio* audio, uint32_t id) {
    char name[16];
    Classification run = {id, {{0}, 0, 0, 0}};
    DspInterfaceHandle* session = NULL;
    uint8_t complete = 0;
    uint32_t random = 1;
    snprintf(name, sizeof name, "ACR-%u", (unsigned)id);
    startDigest(&run.digest, audio, name);
    check(table->create_pcm_session(id, audio->rate, 2, audio->channels, 0, digestClassification,
                                    &run, &session),
          id);
    for (size_t at = 0, size = 0; at < audio->size; at += size) {
        size = nextWrite(&random, audio);
        size = size < audio->size - at ? size : audio->size - at;
        check(table->write_pcm(session, audio->bytes + at, size, 0, &complete), id);
    }
    /* Prints the last, partly filled KiB, which digestBytes leaves pending. */
    flushDigest(&run.digest);
    table->release_session(session);
}

/* Returns the whole file in memory that the caller frees. An empty file is refused like an
   unreadable one, and the program ends, so the result is never null. */
static uint8_t* readAll(const char* path, size_t* size) {
    FILE* file = fopen(path, "rb");
    uint8_t* bytes = NULL;
    long length = -1;
    /* Each step runs only if those before it succeeded, and the length is taken at the end of the
       file before going back to its start. */
    if (file != NULL && fseek(file, 0, SEEK_END) == 0 && (length = ftell(file)) > 0 &&
        fseek(file, 0, SEEK_SET) == 0 && (bytes = malloc((size_t)length)) != NULL &&
        fread(bytes, 1, (size_t)length, file) == (size_t)length) {
        *size = (size_t)length;
    } else {
        fprintf(stderr, "Cannot read %s.\n", path);
        exit(EXIT_FAILURE);
    }
    fclose(file);
    return bytes;
}

static void runTrack(const char* path, uint32_t rate, uint32_t channels) {
    const char* label = strrchr(path, '/');
    size_t size = 0;
    uint8_t* bytes = readAll(path, &size);
    /* The label is the file name without its directory, so that output from different places can
       be compared. */
    const Audio audio = {label != NULL ? label + 1 : path, bytes, size, rate, channels};
    for (size_t i = 0; i < sizeof kNamedAlgorithms / sizeof kNamedAlgorithms[0]; ++i) {
        runNamed(&audio, kNamedAlgorithms[i]);
    }
    for (uint32_t id = ZPSDK_DSP_ID_ACR_CHANNEL; id <= ZPSDK_DSP_ID_ACR_CHANNEL_AND_CONTENT; ++id) {
        runClassifier(&audio, id);
    }
    free(bytes);
}

/* Prints the source, category and code of a log message and leaves out its line number and text,
   which therefore do not count in the comparison. */
static void printLogLine(uint32_t line, const char* source, uint32_t category, zpsdk_result code,
                         const char* format, ...) {
    (void)line;
    (void)format;
    printf("log %s %u x%x\n", source, (unsigned)category, (unsigned)code);
}

int main(int argc, char** argv) {
    const ManagerHandle* manager = zpsdk_host_manager();
    const void* acquired = NULL;
    if (argc != 1 && argc != 4) {
        fprintf(stderr, "usage: dump_results [PCM RATE CHANNELS]\n");
        return EXIT_FAILURE;
    }
    /* Set before the module starts, so that messages from its initialisation are not missed. */
    zpsdk_manager_log_callback = printLogLine;
    check(zpsdk_dsp_initialize(manager), 0);
    check(manager->acquire_interface(ZPSDK_DSP_INTERFACE, NULL, NULL, &acquired), 0);
    /* Has to come before any session is run, as all of them go through this table. */
    table = acquired;
    if (argc == 4) {
        runTrack(argv[1], (uint32_t)strtoul(argv[2], NULL, 10),
                 (uint32_t)strtoul(argv[3], NULL, 10));
        check(zpsdk_dsp_shutdown(), 0);
        return EXIT_SUCCESS;
    }

    synthesise();
    /* Runs the ids in ascending order, so the output has a fixed sequence. One id and the range of
       patch ids are left out, and the test algorithm follows separately. */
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
