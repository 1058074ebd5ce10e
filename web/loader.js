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
      if (err) {
        // Storage refused (a private window, a full disk): the game plays, without saving.
        storageRefused = true;
        tellOnce('This browser keeps no saved games here: your progress lasts until the page ' +
                 'is closed.');
      }
      Module.callMain(['play']);
    });
    document.addEventListener('visibilitychange', function () {
      if (document.hidden) Module.persistSave();
    });
    window.addEventListener('pagehide', function () { Module.persistSave(); });
  }

  // Copies the save's folder to IndexedDB; a copy asked for while one runs follows it.
  let storageRefused = false;
  let persisting = false;
  let persistAgain = false;
  function persistSave() {
    if (storageRefused) return;
    if (persisting) { persistAgain = true; return; }
    persisting = true;
    Module.FS.syncfs(false, function (err) {
      persisting = false;
      if (err) {
        storageRefused = true;
        tellOnce('Your progress cannot be saved in this browser: it lasts until the page is ' +
                 'closed.');
        return;
      }
      if (persistAgain) { persistAgain = false; persistSave(); }
    });
  }

  // A notice at the bottom of the page, shown once for a few seconds.
  let told = false;
  function tellOnce(text) {
    if (told) return;
    told = true;
    console.log('corvel: ' + text);
    const notice = document.getElementById('notice');
    notice.textContent = text;
    notice.style.display = 'block';
    setTimeout(function () { notice.style.display = 'none'; }, 8000);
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
    persistSave: function () { persistSave(); },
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
