// The page's loader: shows the loading bar while the program and its packed data arrive, tells
// a browser without WebGL 2 so in the page, and starts the program: "run SCRIPT" when the page
// was opened with ?script=PATH (a script of tests/scripts/, its output on the console; with
// &save as well, on the player's save), "play" otherwise. While the game plays it keeps the save in the browser's storage (one tab at a time
// saves), caps the canvas's pixel ratio so a phone keeps its frame rate, goes fullscreen and
// asks for the motion sensors on the first touch, feeds the sensors' tilt to the game, and mutes
// the sound while the page is hidden.
(function () {
  'use strict';
  const params = new URLSearchParams(window.location.search);
  const script = params.get('script');
  const bench = params.get('bench');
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

  // One tab at a time saves: the first takes the save's lock and holds it while it lives; a
  // second tab plays the progress it finds without saving, as a second game on a desktop does.
  // The Web Locks API where there is one (pages of a secure origin), otherwise a question on a
  // broadcast channel that a tab playing answers. done(true) for the tab that saves.
  const saveLockName = 'corvelbus-save';
  function takeSaveLock(done) {
    if (navigator.locks && navigator.locks.request) {
      let answered = false;
      navigator.locks.request(saveLockName, { ifAvailable: true }, function (lock) {
        answered = true;
        done(lock !== null);
        // Held until the page goes away.
        return lock ? new Promise(function () {}) : undefined;
      }).catch(function () { if (!answered) done(true); });
      return;
    }
    if (typeof BroadcastChannel !== 'function') { done(true); return; }
    const channel = new BroadcastChannel(saveLockName);
    let owner = false;
    let decided = false;
    channel.onmessage = function (event) {
      if (event.data === 'who-saves?' && owner) channel.postMessage('i-save');
      if (event.data === 'i-save' && !decided) { decided = true; done(false); }
    };
    channel.postMessage('who-saves?');
    setTimeout(function () {
      if (decided) return;
      decided = true;
      owner = true;
      done(true);
    }, 300);
  }

  // The save's folder, kept in the browser's IndexedDB: mounted, and read back before the game
  // opens it; then(true) for the tab that saves.
  function openSave(then) {
    const FS = Module.FS;
    try { FS.mkdir('/save', 0o700); } catch (e) { /* already there */ }
    FS.mount(Module.IDBFS || FS.filesystems.IDBFS, {}, '/save');
    // The store keeps its save only in a folder that is the player's alone.
    FS.chmod('/save', 0o700);
    takeSaveLock(function (saves) {
      if (!saves) {
        openElsewhere = true;
        tell('elsewhere', 'Corvel Bus is already open in another tab or window: its progress ' +
             'is loaded here, but this tab plays without saving (only one at a time saves).', 0);
      }
      const loaded = function (err) {
        if (err) {
          // Storage refused (a private window, a full disk): the game plays, without saving.
          storageRefused = true;
          tell('storage', 'This browser keeps no saved games here: your progress lasts until ' +
               'the page is closed.', 8000);
        }
        then(saves);
      };
      try {
        FS.syncfs(true, loaded);
      } catch (e) {
        loaded(e);
      }
    });
  }

  function startPlay() {
    openSave(function () {
      Module.callMain(['play']);
      watchFrames();
    });
    document.addEventListener('visibilitychange', function () {
      if (document.hidden) Module.persistSave();
    });
    window.addEventListener('pagehide', function () { Module.persistSave(); });
  }

  // Copies the save's folder to IndexedDB; a copy asked for while one runs follows it.
  let storageRefused = false;
  let openElsewhere = false;
  let persisting = false;
  let persistAgain = false;
  const savedWaiters = [];
  // A promise that settles once no copy is running or waiting (for the page's checks).
  function whenSaved() {
    if (!persisting) return Promise.resolve();
    return new Promise(function (resolve) { savedWaiters.push(resolve); });
  }
  function persistSave() {
    if (storageRefused || openElsewhere) return;
    if (persisting) { persistAgain = true; return; }
    persisting = true;
    const copied = function (err) {
      persisting = false;
      if (err) {
        storageRefused = true;
        console.log('corvel: no storage: ' + err);
        tell('storage', 'Your progress cannot be saved in this browser: it lasts until the ' +
             'page is closed.', 8000);
        persistAgain = false;
      }
      if (persistAgain) { persistAgain = false; persistSave(); return; }
      for (const waiter of savedWaiters.splice(0)) waiter();
    };
    try {
      Module.FS.syncfs(false, copied);
    } catch (e) {
      copied(e);
    }
  }

  // A notice at the bottom of the page, shown once for each kind: for some seconds, or for as
  // long as the page is open (0).
  const told = new Set();
  function tell(kind, text, ms) {
    if (told.has(kind)) return;
    told.add(kind);
    console.log('corvel: ' + text);
    const notice = document.getElementById('notice');
    notice.textContent = text;
    notice.style.display = 'block';
    notice.dataset.kind = kind;
    if (ms > 0) {
      setTimeout(function () {
        if (notice.dataset.kind === kind) notice.style.display = 'none';
      }, ms);
    }
  }

  // The canvas's pixels per CSS pixel: the device's, at most 2 (a phone's 3 would draw more than
  // twice the pixels for little to see), and lower while the frames come too slowly (SDL asks
  // through emscripten_get_device_pixel_ratio, which the page's library answers from here).
  let ratioCap = 2;
  function pixelRatio() {
    return Math.max(1, Math.min(window.devicePixelRatio || 1, ratioCap));
  }

  // Watches the frame rate once the game plays: when the frames of a few seconds average slower
  // than 30 a second, the cap steps down (2, 1.5, 1) and SDL resizes the canvas.
  function watchFrames() {
    let last = 0;
    let count = 0;
    let total = 0;
    const step = function (now) {
      if (last && !document.hidden) {
        const dt = now - last;
        // A pause of the page (hidden, the debugger) is not a slow frame.
        if (dt < 500) { total += dt; ++count; }
      }
      last = now;
      if (count >= 90) {
        const average = total / count;
        count = 0;
        total = 0;
        if (average > 1000 / 30 && pixelRatio() > 1) {
          ratioCap = pixelRatio() > 1.5 ? 1.5 : 1;
          console.log('corvel: frames take ' + average.toFixed(1) + ' ms; the pixel ratio is ' +
                      'now ' + pixelRatio());
          window.dispatchEvent(new Event('resize'));
        }
      }
      window.requestAnimationFrame(step);
    };
    window.requestAnimationFrame(step);
  }

  // The tilt of the device, from its motion sensor, as the screen is held: the share of
  // gravity's pull along the screen's left-right axis, positive when the device is rolled to
  // the right (a steering wheel turned clockwise). Browsers differ in the sign of the readings:
  // the pull along the screen's up axis, which points up when the phone is held, says which.
  let readingSign = 1;
  function onMotion(event) {
    const g = event.accelerationIncludingGravity;
    if (!g || g.x === null || g.y === null || !Module._corvel_device_tilt) return;
    const angle = (screen.orientation && typeof screen.orientation.angle === 'number')
      ? screen.orientation.angle : (typeof window.orientation === 'number' ? window.orientation : 0);
    const turn = ((Math.round(angle / 90) % 4) + 4) % 4;
    // The screen's up and right axes in the device's own axes (x to its right, y to its top).
    const up = [g.y, g.x, -g.y, -g.x][turn];
    const sideways = [-g.x, g.y, g.x, -g.y][turn];
    if (Math.abs(up) > 3) readingSign = up > 0 ? 1 : -1;
    Module._corvel_device_tilt(sideways * readingSign);
  }

  // The first touch: the page goes fullscreen where the browser allows it (held sideways, the
  // whole screen is the game's), and the motion sensors are asked for where the browser asks
  // the player (a touch is needed for both).
  let firstTouchDone = false;
  function firstTouch() {
    if (firstTouchDone) return;
    firstTouchDone = true;
    // The sensors first: the browser may let only the first request of a touch through, and
    // it is the one a phone's browser asks the player about (fullscreen is only tried).
    const ask = (typeof DeviceMotionEvent !== 'undefined' && DeviceMotionEvent.requestPermission)
      ? DeviceMotionEvent.requestPermission.bind(DeviceMotionEvent)
      : (typeof DeviceOrientationEvent !== 'undefined' && DeviceOrientationEvent.requestPermission)
        ? DeviceOrientationEvent.requestPermission.bind(DeviceOrientationEvent) : null;
    if (ask) {
      let asked;
      try {
        asked = Promise.resolve(ask());
      } catch (e) {
        asked = Promise.reject(e);
      }
      asked.then(function (answer) {
        console.log('corvel: motion sensors ' + answer);
        if (answer === 'granted') window.addEventListener('devicemotion', onMotion);
      }).catch(function () {});
    }
    const root = document.documentElement;
    const full = root.requestFullscreen || root.webkitRequestFullscreen;
    if (full && !document.fullscreenElement) {
      try {
        const asked = full.call(root, { navigationUI: 'hide' });
        if (asked && asked.then) {
          asked.then(function () {
            if (screen.orientation && screen.orientation.lock)
              screen.orientation.lock('landscape').catch(function () {});
          }).catch(function () {});
        }
      } catch (e) { /* not allowed here */ }
    }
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
    corvelPixelRatio: pixelRatio,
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
    corvelSaved: whenSaved,
    onFirstFrame: function () {
      loading.style.display = 'none';
      console.log('corvel: first frame ' + Math.round(performance.now()) + ' ms after the page opened');
    },
    onRuntimeInitialized: function () {
      if (started) return;
      started = true;
      barFill.style.width = '100%';
      if (bench && !script) {
        // The frames timed while the bus drives (./corvel web-bench); the figures on the console.
        document.body.classList.add('playing');
        Module.callMain(['bench', String(Math.max(1, Math.min(100000, Number(bench) || 400)))]);
      } else if (script) {
        loading.style.display = 'none';
        const path = scriptPath(script);
        console.log('corvel: running ' + path);
        // The runner plays the whole script in one go; the page waits for it. With &save it
        // plays on the player's save, copied back to the browser's storage afterwards.
        const onSave = params.has('save');
        const run = function () {
          let code;
          try {
            code = Module.callMain(onSave ? ['run', path, 'save'] : ['run', path]);
          } catch (e) {
            console.error('corvel: the script run stopped: ' + e);
            return;
          }
          const finished = function () {
            console.log('corvel: script finished with code ' + code);
            document.title = 'Corvel Bus: script finished (' + code + ')';
          };
          if (onSave) {
            persistSave();
            whenSaved().then(finished);
          } else {
            finished();
          }
        };
        if (onSave) openSave(function () { setTimeout(run, 0); });
        else setTimeout(run, 0);
      } else {
        statusLine.textContent = 'Starting…';
        document.body.classList.add('playing');
        // Browsers that ask no permission send the sensors' readings from the start.
        const asks = (typeof DeviceMotionEvent !== 'undefined' && DeviceMotionEvent.requestPermission) ||
          (typeof DeviceOrientationEvent !== 'undefined' && DeviceOrientationEvent.requestPermission);
        if (!asks) window.addEventListener('devicemotion', onMotion);
        document.addEventListener('touchend', firstTouch, true);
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
