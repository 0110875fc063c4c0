// Library functions the browser build needs beyond what the C++ code calls:
// SDL's audio resumes its AudioContext at the page's first touch, click or
// key (browsers start sound only after one) through autoResumeAudioContext,
// and calls back through dynCall.
mergeInto(LibraryManager.library, {
  runfire_audio: function() {},
  runfire_audio__deps: ['$autoResumeAudioContext', '$dynCall'],
});
