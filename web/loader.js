// The page's loader: shows the loading bar while the program and its packed data arrive, tells
// a browser without WebGL 2 so in the page, and starts the program: "run SCRIPT" when the page
// was opened with ?script=PATH (a script of tests/scripts/, its output on the console), "play"
// otherwise.
(function () {
  'use strict';
  const params = new URLSearchParams(window.location.search);
  const script = params.get('script');
  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');
  const barFill = document.getElementById('bar-fill');
  const statusLine = document.getElementById('status');
  const message = document.getElementById('message');

  function showMessage(text) {
    loading.style.display = 'none';
    message.textContent = text;
    message.style.display = 'flex';
  }

  // The game draws with WebGL 2; without it there is nothing to play, and the page says so
  // rather than leaving a blank canvas. A script run draws nothing and needs none.
  if (!script) {
    const probe = document.createElement('canvas');
    if (!probe.getContext('webgl2')) {
      showMessage('This browser cannot run Corvel Bus: it needs WebGL 2, which is off or ' +
                  'missing here. Try a recent Chrome, Firefox or Safari, or turn on hardware ' +
                  'acceleration.');
      console.warn('corvel: no WebGL 2');
      return;
    }
  }

  // A script's path, as the runner finds it in the packed files: tests/scripts/... or a path
  // relative to that folder.
  function scriptPath(path) {
    if (path.startsWith('/')) return path;
    if (path.startsWith('tests/')) return '/' + path;
    return '/tests/scripts/' + path;
  }

  // The save's folder, kept in the browser's IndexedDB; read back before the game opens it.
  function startPlay() {
    const FS = Module.FS;
    try { FS.mkdir('/save', 0o700); } catch (e) { /* already there */ }
    FS.mount(Module.IDBFS || FS.filesystems.IDBFS, {}, '/save');
    // The store keeps its save only in a folder that is the player's alone.
    FS.chmod('/save', 0o700);
    FS.syncfs(true, function (err) {
      if (err) console.warn('corvel: the saved game cannot be read from this browser: ' + err);
      Module.callMain(['play']);
    });
  }

  // SDL's Web Audio output hands its audio context to the page: browsers start sound only after
  // a touch, click or key, so the first of those resumes it; a hidden page is muted.
  window.autoResumeAudioContext = function (context) {
    const resume = function () {
      if (context.state === 'suspended' && !document.hidden) context.resume();
    };
    for (const type of ['touchstart', 'touchend', 'mousedown', 'keydown'])
      document.addEventListener(type, resume, true);
    document.addEventListener('visibilitychange', function () {
      if (document.hidden) context.suspend(); else resume();
    });
  };

  let started = false;
  window.Module = {
    canvas: canvas,
    arguments: [],
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    // Emscripten reports the data's download as "Downloading data... (DONE/TOTAL)".
    setStatus: function (text) {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) {
        const share = Number(m[1]) / Math.max(1, Number(m[2]));
        barFill.style.width = Math.round(share * 100) + '%';
        statusLine.textContent = 'Loading… ' + Math.round(share * 100) + ' %';
      } else if (text) {
        statusLine.textContent = text;
      }
    },
    // The game's first picture is on the canvas: the loading screen goes.
    onFirstFrame: function () {
      loading.style.display = 'none';
      console.log('corvel: first frame ' + Math.round(performance.now()) + ' ms after the page opened');
    },
    onRuntimeInitialized: function () {
      if (started) return;
      started = true;
      barFill.style.width = '100%';
      if (script) {
        loading.style.display = 'none';
        const path = scriptPath(script);
        console.log('corvel: running ' + path);
        // The runner plays the whole script in one go; the page waits for it.
        setTimeout(function () {
          let code;
          try {
            code = Module.callMain(['run', path]);
          } catch (e) {
            console.error('corvel: the script run stopped: ' + e);
            return;
          }
          console.log('corvel: script finished with code ' + code);
          document.title = 'Corvel Bus: script finished (' + code + ')';
        }, 0);
      } else {
        statusLine.textContent = 'Starting…';
        document.body.classList.add('playing');
        startPlay();
      }
    },
  };
  window.addEventListener('error', function (event) {
    statusLine.textContent = 'The game stopped: ' + event.message;
  });

  const program = document.createElement('script');
  program.src = 'corvelbus.js';
  program.onerror = function () { showMessage('The game could not be loaded.'); };
  document.body.appendChild(program);
})();
