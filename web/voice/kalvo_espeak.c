// A thin layer over eSpeak NG for a web worker: synchronous synthesis, one utterance per call,
// each buffer of 16-bit samples handed on the moment eSpeak has filled it, so playback can start
// long before the whole text is synthesised.
#include <stdio.h>
#include <string.h>

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#define KV_EXPORT EMSCRIPTEN_KEEPALIVE
// The worker's handler; a non-zero answer drops the rest of the utterance.
EM_JS(int, kv_deliver, (const short *samples, int count), {
  return Module['onChunk'](samples, count) | 0;
});
#else
#define KV_EXPORT
// The native test program supplies its own sink, so both builds run this very file.
int kv_deliver(const short *samples, int count);
#endif

static int stop_requested;

static int on_synth(short *samples, int count, espeak_EVENT *events)
{
	(void)events;
	if (samples && count > 0 && !stop_requested && kv_deliver(samples, count))
		stop_requested = 1;
	return stop_requested;
}

// path holds espeak-ng-data/ (or is that folder); buffer_ms is the chunk length eSpeak fills
// before each hand-over (it raises anything under 49 ms to 49).
KV_EXPORT int kv_init(const char *path, int buffer_ms)
{
	espeak_ng_ERROR_CONTEXT context = NULL;
	espeak_ng_InitializePath(path);
	espeak_ng_STATUS status = espeak_ng_Initialize(&context);
	if (status != ENS_OK) {
		espeak_ng_PrintStatusCodeMessage(status, stderr, context);
		espeak_ng_ClearErrorContext(&context);
		return (int)status;
	}
	status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, buffer_ms, NULL);
	if (status != ENS_OK)
		return (int)status;
	espeak_SetSynthCallback(on_synth);
	return 0;
}

KV_EXPORT int kv_sample_rate(void) { return espeak_ng_GetSampleRate(); }

KV_EXPORT int kv_set_voice(const char *name)
{
	espeak_ng_STATUS status = espeak_ng_SetVoiceByName(name);
	if (status != ENS_OK)
		espeak_ng_PrintStatusCodeMessage(status, stderr, NULL);
	return (int)status;
}

// Words a minute: 80..450 by eSpeak's own scale, faster through sonic.
KV_EXPORT int kv_set_rate(int wpm) { return (int)espeak_ng_SetParameter(espeakRATE, wpm, 0); }
// 0..100, 50 is the voice's own.
KV_EXPORT int kv_set_pitch(int pitch) { return (int)espeak_ng_SetParameter(espeakPITCH, pitch, 0); }
// 0..200, 100 is the voice's own.
KV_EXPORT int kv_set_volume(int volume) { return (int)espeak_ng_SetParameter(espeakVOLUME, volume, 0); }

// eSpeak's noise source is seeded from the clock; a fixed seed makes two builds comparable.
KV_EXPORT void kv_seed(int seed) { espeak_ng_SetRandSeed(seed); }

// Returns once the whole text is synthesised or dropped; 0 or eSpeak's status.
// end_pause: end with the pause eSpeak puts after a sentence, for a text cut into sentences.
KV_EXPORT int kv_synth(const char *text, int end_pause)
{
	stop_requested = 0;
	espeak_ng_STATUS status = espeak_ng_Synthesize(text, strlen(text) + 1, 0, POS_CHARACTER, 0,
	                                               espeakCHARS_UTF8 | (end_pause ? espeakENDPAUSE : 0),
	                                               NULL, NULL);
	stop_requested = 0;
	return status == ENS_SPEECH_STOPPED ? 0 : (int)status;
}

// Effective from inside a chunk's hand-over (the only time JavaScript runs during kv_synth).
KV_EXPORT void kv_cancel(void) { stop_requested = 1; }
