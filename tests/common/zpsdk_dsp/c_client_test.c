/* A caller in C99. The codes are written out, since their values are the promise. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zpsdk/dsp.h>
#include <zpsdk/dsp_interface.h>
#include <zpsdk/host.h>

/* A failed expectation is counted and the run goes on; main turns the count into the exit status. */
static int failures;
/* Calls of countedMalloc less calls of countedFree. realloc is handed over uncounted, since
   resizing a block leaves the number of blocks as it was. */
static long liveAllocations;
static const zpsdk_dsp_interface* table;
static const char audio[250000];

/* A macro, so that __LINE__ is the line of the expectation and not one inside expect(). */
#define EXPECT(expected, actual) expect(__LINE__, expected, actual)

/* Compares all 64 bits. Where long has 32 bits, the printed values are cut short but the
   comparison is not. */
static void expect(int line, uint64_t expected, uint64_t actual) {
    if (actual != expected) {
        printf("line %d: expected 0x%lx, got 0x%lx\n", line, (unsigned long)expected,
               (unsigned long)actual);
        ++failures;
    }
}

static void* countedMalloc(size_t size) {
    ++liveAllocations;
    return malloc(size);
}

static void countedFree(void* memory) {
    --liveAllocations;
    free(memory);
}

/* Room for the two blocks that expectDocument requires. keepBlock appends at count, so a test that
   feeds more audio needs a larger array. */
typedef struct Blocks {
    FingerprintBlock* items[2];
    uint64_t count;
} Blocks;

/* The receiver owns the block: it is kept past the callback, and expectDocument gives it back with
   free_block. */
static void keepBlock(void* userData, DspInterfaceHandle* session, FingerprintBlock* block) {
    Blocks* blocks = userData;
    (void)session;
    blocks->items[blocks->count++] = block;
}

/* Ends and releases the session and its two blocks. */
static void expectDocument(DspInterfaceHandle* session, Blocks* blocks, const char* algorithm) {
    char* text = NULL;
    /* Starts at 9 so that the 0 expected below shows that end_of_write stored it. answer starts
       non-null for the same reason. */
    uint32_t endFlags = 9;
    uint32_t sequence = 0;
    uint64_t size = 0;
    uint64_t timestampUs = 0;
    const char* answer = "";

    EXPECT(0, table->end_of_write(session, &endFlags));
    EXPECT(0, endFlags);
    EXPECT(2, blocks->count);
    /* Neither refusal uses up the session or the blocks: the same retrieve succeeds once it has
       both the blocks and a place for the text. */
    EXPECT(0x90180001, table->retrieve(session, NULL, 2, &text));
    EXPECT(0x90180001, table->retrieve(session, blocks->items, 2, NULL));
    EXPECT(0, table->retrieve(session, blocks->items, 2, &text));
    /* Released before the text and the blocks are looked at, which shows that both outlive their
       session. */
    EXPECT(0, table->release_session(session));
    EXPECT(1, strstr(text, algorithm) != NULL);
    EXPECT(1, strstr(text, "COUNT=\"256\" ORDINAL=\"2\" IDENT=\"2\">AAAA") != NULL);
    EXPECT(0, table->free_output(text));

    EXPECT(0,
           table->block_fields(blocks->items[1], NULL, &size, NULL, &timestampUs, NULL, &sequence));
    EXPECT(1, size == 256 && timestampUs == 3010000 && sequence == 2);
    /* The macro's name is not the key. Spelled out as a string it is refused, while the macro's
       value is accepted and gives a null answer. */
    EXPECT(0x90a10001,
           table->data_info_by_key(blocks->items[0], "ZPSDK_DSP_DATAINFO_CLASS", &answer));
    EXPECT(0, table->data_info_by_key(blocks->items[0], ZPSDK_DSP_DATAINFO_CLASS, &answer));
    EXPECT(1, answer == NULL);
    EXPECT(0, table->block_info_by_key(blocks->items[0], "any", &answer));
    EXPECT(0, table->free_block(blocks->items[0]));
    EXPECT(0, table->free_block(blocks->items[1]));
}

static void runTestAlgorithm(void) {
    Blocks blocks = {{NULL}, 0};
    DspInterfaceHandle* session = NULL;
    uint8_t complete = 0;
    const char* answer = NULL;

    EXPECT(0, table->create_pcm_session(99, 44100, 2, 2, 0, keepBlock, &blocks, &session));
    EXPECT(0, table->write_pcm(session, audio, sizeof audio, 0, &complete));
    /* The refused calls here leave the session as it was: expectDocument still finds exactly two
       blocks. */
    EXPECT(0x90a10001, table->write_pcm(session, audio, 4, 0, NULL));
    EXPECT(0x90180001, table->write_pcm(session, audio, 0, 0, &complete));
    /* write does not serve a PCM session, just as write_pcm does not serve the frame session in
       runKelbrand; both give the same code. */
    EXPECT(0x9018000b, table->write(session, audio, 4, &complete));
    EXPECT(0, table->info_by_key(session, "ZPSDK_DSP_INFO_ALG_NAME", &answer));
    EXPECT(0, strcmp(answer, "fake"));
    EXPECT(0x9018000b, table->info_by_key(session, ZPSDK_DSP_INFO_BUILD, &answer));
    EXPECT(0x90a10001, table->info_by_key(session, ZPSDK_DSP_DATAINFO_CLASS, &answer));
    expectDocument(session, &blocks, "<NAME>fake</NAME><VERSION>1.0</VERSION></ALGORITHM>");

    /* Blocks that nobody receives must not leak. */
    EXPECT(0, table->create_pcm_session(99, 44100, 2, 2, 0, NULL, NULL, &session));
    EXPECT(0, table->write_pcm(session, audio, sizeof audio, 0, &complete));
    /* No callback took the blocks of this session, so a leaked one would show in main, where
       liveAllocations must come back to 0. */
    EXPECT(0, table->release_session(session));
}

static void runKelbrand(void) {
    Blocks blocks = {{NULL}, 0};
    DspInterfaceHandle* session = NULL;
    uint8_t complete = 0;

    EXPECT(0, table->create_frame_session(11, 2, 1, 0, keepBlock, &blocks, &session));
    /* Sixty writes of one frame each must add up to the two blocks that expectDocument wants. */
    for (int i = 0; i < 60; ++i) {
        EXPECT(0, table->write_frames(session, audio, 1, 1, 0, &complete));
    }
    EXPECT(0x9018000b, table->write_pcm(session, audio, 4, 0, &complete));
    expectDocument(session, &blocks,
                   "<NAME>Kelbrand</NAME><VERSION>1.0</VERSION><BLOCK_LENGTH>3</BLOCK_LENGTH>"
                   "<FORMAT>UNCOMPRESSED</FORMAT></ALGORITHM>");
}

static void callTheTableWrongly(void) {
    DspInterfaceHandle* session = NULL;
    /* Real, zeroed memory of 256 bytes that is no block, so the refusal comes from the handle
       check and not from a null test. */
    uint64_t stranger[32] = {0};

    EXPECT(0x90a10001, table->alg_count(NULL));
    EXPECT(0x90a10001, table->create_pcm_session(99, 44100, 2, 2, 0, NULL, NULL, NULL));
    /* Id 11 opens as a frame session in runKelbrand but not as a PCM one. Id 6 below is refused as
       a frame session. */
    EXPECT(0x90180001, table->create_pcm_session(11, 44100, 2, 2, 0, NULL, NULL, &session));
    EXPECT(0x90180001, table->create_pcm_session(99, 44100, 6, 2, 0, NULL, NULL, &session));
    EXPECT(0x901800c0, table->create_frame_session(18, 2, 1, 0, NULL, NULL, &session));
    EXPECT(0x90180001, table->create_frame_session(6, 2, 1, 0, NULL, NULL, &session));
    EXPECT(0x90180001, table->create_frame_session(11, 2, 3, 0, NULL, NULL, &session));
    EXPECT(0x90a10001, table->end_of_write(NULL, NULL));
    /* Releasing a null session succeeds, but freeing a null block is an error. */
    EXPECT(0, table->release_session(NULL));
    EXPECT(0x90180001, table->free_block(NULL));
    EXPECT(0x90180321, table->free_block((FingerprintBlock*)stranger));
}

static void callTheExportsWrongly(void* user) {
    DspFeatureHandle* stream = NULL;
    const char* name = "quor-q-3s-mq";

    EXPECT(0x90a10001, zpsdk_dsp_feature_audio_begin(user, name, 44100, 16, 2, NULL));
    EXPECT(0x90a10001, zpsdk_dsp_feature_audio_begin(user, "", 44100, 16, 2, &stream));
    EXPECT(0x90a10001, zpsdk_dsp_feature_audio_begin(NULL, name, 44100, 16, 2, &stream));
    /* The depth of 24 is wrong too, yet the code is the one for a bad handle: the user is checked
       first. The next line passes a good user and gets the code for the format. */
    EXPECT(0x90a10320, zpsdk_dsp_feature_audio_begin(audio, name, 44100, 24, 2, &stream));
    EXPECT(0x90a1000b, zpsdk_dsp_feature_audio_begin(user, name, 44100, 24, 2, &stream));
    EXPECT(0x90a1000b, zpsdk_dsp_feature_audio_begin(user, name, 44100, 16, 3, &stream));
    /* Names are not trimmed: the trailing space makes this one unknown. */
    EXPECT(0x90a1000b, zpsdk_dsp_feature_audio_begin(user, "QUOR-R ", 44100, 16, 2, &stream));
    EXPECT(0x90a10001, zpsdk_dsp_feature_audio_begin(user, "Kelbrand", 44100, 16, 2, &stream));
    EXPECT(0x90a100c0, zpsdk_dsp_feature_audio_begin(user, "Patch", 44100, 16, 2, &stream));
    EXPECT(0x90a1003d, zpsdk_dsp_feature_audio_begin(user, "Lumo12Tones", 44100, 16, 2, &stream));
    /* Read straight after the failing begin, before another call can replace it. raw_result has
       the same low digits, 003d, under a different prefix. */
    EXPECT(0x9018003d, zpsdk_host_last_error()->raw_result);

    EXPECT(0, zpsdk_dsp_feature_audio_begin(user, name, 44100, 16, 2, &stream));
    EXPECT(0x90a10001, zpsdk_dsp_feature_audio_write(stream, NULL, 4, NULL));
    EXPECT(0x90a10001, zpsdk_dsp_feature_audio_write(NULL, audio, 4, NULL));
    /* A live handle of another kind gives 0321; a pointer that is no handle, or a released one,
       gives 0320. */
    EXPECT(0x90a10321, zpsdk_dsp_feature_audio_write(user, audio, 4, NULL));
    EXPECT(0x10a101a4, zpsdk_dsp_feature_retrieve_data(stream, NULL, NULL));
    /* Refused while the stream and the user are live. The shutdown in main succeeds once both are
       released. */
    EXPECT(0x90a10001, zpsdk_dsp_shutdown());
    EXPECT(0, zpsdk_dsp_feature_release(stream));

    EXPECT(0x90a10320, zpsdk_dsp_feature_audio_write(stream, audio, 4, NULL));
    EXPECT(0x90a10320, zpsdk_dsp_feature_end_of_write(stream));
    EXPECT(0x90a10320, zpsdk_dsp_feature_retrieve_data(stream, NULL, NULL));
    EXPECT(0x90a10320, zpsdk_dsp_feature_release(stream));
    EXPECT(0, zpsdk_dsp_feature_release(NULL));
}

int main(void) {
    const zpsdk_allocator allocator = {countedMalloc, realloc, countedFree};
    const ManagerHandle* manager = zpsdk_host_manager();
    const void* acquired = NULL;
    void* user = NULL;

    /* Set before the module starts, so that what it allocates from then on is counted. */
    zpsdk_host_set_allocator(&allocator);
    /* The module's state is checked before the argument: the same null release succeeds once it is
       initialised. */
    EXPECT(0x90a10007, zpsdk_dsp_feature_release(NULL));
    EXPECT(0, zpsdk_dsp_initialize(manager));
    EXPECT(0, zpsdk_host_create_user(&user));
    EXPECT(0, manager->acquire_interface(ZPSDK_DSP_INTERFACE, NULL, NULL, &acquired));
    table = acquired;

    runTestAlgorithm();
    runKelbrand();
    callTheTableWrongly();
    callTheExportsWrongly(user);

    /* Shows that the counting allocator is in use; without this, the 0 expected after the shutdown
       would prove nothing. */
    EXPECT(1, liveAllocations > 0);
    EXPECT(0, zpsdk_manager_handle_release(user));
    EXPECT(0, zpsdk_dsp_shutdown());
    EXPECT(0x90a10007, zpsdk_dsp_shutdown());
    EXPECT(0, liveAllocations);
    EXPECT(0, zpsdk_host_start_count());
    zpsdk_host_set_allocator(NULL);
    return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
