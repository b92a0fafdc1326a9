// The page around the show: the Play button, the datafile's download, the canvas
// fitted to the page, full screen, the keys, the show's messages and its end.
// ?from=ORDER starts at an order, ?datafile=URL plays another datafile, ?scale=1
// shows the picture unscaled at the top left; ?virtual[&from=O&to=P] runs the show
// in virtual time and hands over window.vesperLog and window.vesperSoundCrc.
'use strict';

(() => {
  const params = new URLSearchParams(location.search);
  const virtualRun = params.has('virtual');
  const unscaled = params.get('scale') === '1';
  const lastStartOrder = 43;
  const body = document.body;
  const front = document.getElementById('front');
  const button = document.getElementById('play');
  const status = document.getElementById('status');
  const canvas = document.getElementById('screen');

  let running = null;     // the module of the show that plays
  let dropped = null;     // {name, bytes} of a datafile dropped on the page
  let showMessages = [];  // what the show said: its message boxes and its lines on standard error

  function say(text, isError) {
    status.textContent = text;
    status.classList.toggle('error', Boolean(isError));
    if (isError) window.vesperError = text;
  }

  function fail(text) {
    body.classList.remove('playing');
    say(text, true);
    button.disabled = !window.WebAssembly;
  }

  // Exits of the module that the browser would otherwise report as uncaught.
  const isExit = (reason) => reason && (reason.name === 'ExitStatus' || reason === 'unwind');
  window.addEventListener('unhandledrejection', (event) => { if (isExit(event.reason)) event.preventDefault(); });
  window.addEventListener('error', (event) => { if (isExit(event.error)) event.preventDefault(); });

  function orderParameter(name, lowest, highest) {
    if (!params.has(name)) return null;
    const text = params.get(name);
    const order = /^[0-9]+$/.test(text) ? Number(text) : NaN;
    if (!(order >= lowest && order <= highest)) {
      throw new Error(`?${name}= takes a pattern order from ${lowest} to ${highest}, not "${text}".`);
    }
    return order;
  }

  function fitCanvas() {
    if (unscaled) {
      Object.assign(canvas.style, {left: '0px', top: '0px', width: '320px', height: '200px'});
      return;
    }
    // As large as fits at the picture's 4:3 shape (pixels 1.2 times as tall as wide), centred.
    const width = window.innerWidth, height = window.innerHeight;
    const scale = Math.min(width / 320, height / 240);
    const shownWidth = Math.floor(320 * scale), shownHeight = Math.floor(240 * scale);
    Object.assign(canvas.style, {
      left: `${Math.floor((width - shownWidth) / 2)}px`, top: `${Math.floor((height - shownHeight) / 2)}px`,
      width: `${shownWidth}px`, height: `${shownHeight}px`,
    });
  }
  window.addEventListener('resize', fitCanvas);
  fitCanvas();

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  }

  // The key codes the show's window takes: Escape, space, return, backspace, tab,
  // letters as capitals, digits; anything else as one "other" code.
  function keyCode(event) {
    const named = {Escape: 27, ' ': 32, Enter: 13, Backspace: 8, Tab: 9};
    if (event.key in named) return named[event.key];
    if (/^[a-zA-Z0-9]$/.test(event.key)) return event.key.toUpperCase().charCodeAt(0);
    return 0xFF;
  }

  window.addEventListener('keydown', (event) => {
    if (event.repeat) return;
    if (event.key === 'f' || event.key === 'F') toggleFullScreen();
    if (running && running.vesperKeys) {
      running.vesperKeys.push(keyCode(event));
      if (event.key === 'Escape' || event.key === ' ' || event.key === 'Tab') event.preventDefault();
    }
  });
  window.addEventListener('dblclick', toggleFullScreen);

  // A datafile dropped on the page is played by the next Play.
  window.addEventListener('dragover', (event) => {
    event.preventDefault();
    body.classList.add('dragging');
  });
  window.addEventListener('dragleave', () => body.classList.remove('dragging'));
  window.addEventListener('drop', (event) => {
    event.preventDefault();
    body.classList.remove('dragging');
    const file = event.dataTransfer && event.dataTransfer.files[0];
    if (!file) return;
    file.arrayBuffer().then((bytes) => {
      dropped = {name: file.name, bytes: new Uint8Array(bytes)};
      window.vesperDropped = file.name;
      if (running) return;
      say(`The datafile "${file.name}" is ready: press Play to play it.`);
    }, () => fail(`The dropped file "${file.name}" cannot be read.`));
  });

  // A message box of the show (box) or one of its lines on standard error. The lines
  // are shown along with the boxes, which say that something went wrong.
  let boxes = 0;
  function tell(text, box) {
    const sentence = text.charAt(0).toUpperCase() + text.slice(1);
    showMessages.push(/[.!?]$/.test(sentence) ? sentence : `${sentence}.`);
    if (box) boxes++;
    if (boxes > 0 && !body.classList.contains('playing')) say(showMessages.join(' '), true);
  }

  function megabytes(bytes) { return (bytes / 1048576).toFixed(1); }

  // The datafile's bytes, with how much has come on the page.
  async function download(url) {
    let response;
    try {
      response = await fetch(url);
    } catch (error) {
      throw new Error(`The datafile ${url} cannot be fetched: ${error.message}.`);
    }
    if (!response.ok) throw new Error(`The datafile ${url} cannot be fetched: HTTP ${response.status}.`);
    const total = Number(response.headers.get('Content-Length')) || 0;
    const parts = [];
    let received = 0;
    const reader = response.body.getReader();
    for (;;) {
      let piece;
      try {
        piece = await reader.read();
      } catch (error) {
        throw new Error(`The datafile ${url} stopped arriving after ${megabytes(received)} MB: ${error.message}.`);
      }
      if (piece.done) break;
      parts.push(piece.value);
      received += piece.value.length;
      say(total ? `Downloading the show: ${megabytes(received)} of ${megabytes(total)} MB`
                : `Downloading the show: ${megabytes(received)} MB`);
    }
    if (total && received < total) {
      throw new Error(`The datafile ${url} arrived incomplete: ${received} of ${total} bytes.`);
    }
    const bytes = new Uint8Array(received);
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.length;
    }
    return bytes;
  }

  function loadScript() {
    return new Promise((resolve, reject) => {
      if (window.createVesper) return resolve();
      const script = document.createElement('script');
      script.src = 'vesper-web.js';
      script.onload = () => resolve();
      script.onerror = () => reject(new Error('The show\'s program (vesper-web.js) cannot be loaded.'));
      document.head.appendChild(script);
    });
  }

  function ended(status, instance) {
    running = null;
    window.vesperExitStatus = status;
    if (params.has('log')) {
      try {
        window.vesperLiveLog = instance.FS.readFile('/show/live.csv', {encoding: 'utf8'});
      } catch (error) {
        window.vesperLiveLog = '';
      }
    }
    if (instance.vesperAudio) instance.vesperAudio.close();
    window.vesperEnded = (window.vesperEnded || 0) + 1;
    if (virtualRun) {
      say(status === 0 ? 'The run in virtual time is over.' : `The run in virtual time ended with status ${status}.`,
          status !== 0);
      return;
    }
    body.classList.remove('playing');
    button.textContent = 'Play again';
    button.disabled = false;
    if (boxes > 0 || (status !== 0 && showMessages.length > 0)) {
      say(showMessages.join(' '), true);
    } else if (status !== 0) {
      say(`The show ended with status ${status}.`, true);
    } else {
      say('');
    }
    button.focus();
  }

  async function play(audio) {
    showMessages = [];
    boxes = 0;
    button.disabled = true;
    const from = orderParameter('from', 0, lastStartOrder);
    const to = virtualRun ? orderParameter('to', from === null ? 1 : from + 1, lastStartOrder + 1) : null;
    const url = params.get('datafile') || 'Vesper.dat';
    const [bytes, name] = dropped ? [dropped.bytes, dropped.name] : [await download(url), url];
    if (bytes.length === 0) throw new Error(`The datafile ${name} is empty.`);
    say('Starting the show…');
    await loadScript();
    const module = {
      noInitialRun: true,
      vesperCanvas: virtualRun ? null : canvas,
      vesperAudio: audio,
      vesperKeys: [],
      vesperMessage: (text) => tell(text, true),
      vesperProgress: (frame) => say(`Running the show in virtual time: frame ${frame}`),
      vesperPresented: () => { window.vesperFrames = (window.vesperFrames || 0) + 1; },
      print: (text) => console.log(text),
      printErr: (text) => {
        if (text.startsWith('vesper: ')) tell(text.slice(8), false);
        console.warn(text);
      },
      // Called once the show has ended for good (not when main() only hands the page its turn).
      onExit: (status) => ended(status, module),
    };
    const instance = await window.createVesper(module);
    running = instance;
    window.vesperShow = instance;
    instance.FS.mkdir('/show');
    instance.FS.chdir('/show');
    instance.FS.writeFile('/show/Vesper.dat', bytes);
    const args = [];
    if (virtualRun) args.push('--virtual');
    if (from !== null) args.push('--from', String(from));
    if (to !== null) args.push('--to', String(to));
    if (params.has('log')) args.push('--log', '/show/live.csv');
    if (!virtualRun) {
      body.classList.add('playing');
      fitCanvas();
      canvas.focus();
    }
    window.vesperStarted = performance.now();
    window.vesperFrames = 0;
    try {
      instance.callMain(args);
    } catch (error) {
      if (!isExit(error)) throw error;
    }
  }

  function start() {
    let audio = null;
    if (!virtualRun) {
      // Made on the click: browsers start sound only after one.
      const Context = window.AudioContext || window.webkitAudioContext;
      try {
        // The device's larger buffer rides out a busy machine; what it adds to the latency
        // the output timestamps take off the position heard.
        audio = new Context({sampleRate: 44100, latencyHint: 0.2});
      } catch (error) {
        fail(`The show's sound cannot start: ${error.message}.`);
        return;
      }
      if (audio.state === 'suspended') audio.resume();
    }
    play(audio).catch((error) => {
      if (audio) audio.close();
      running = null;
      fail(error.message);
    });
  }

  button.addEventListener('click', start);

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('This browser cannot run WebAssembly, which the show needs.');
    button.disabled = true;
    return;
  }
  if (!virtualRun && !(window.AudioContext || window.webkitAudioContext)) {
    fail('This browser has no Web Audio, which the show needs for its music.');
    button.disabled = true;
    return;
  }
  try {
    orderParameter('from', 0, lastStartOrder);
  } catch (error) {
    fail(error.message);
    return;
  }
  window.vesperReady = true;
  if (virtualRun) {
    start();
  } else {
    say('');
    button.disabled = false;
    button.focus();
  }
})();
