// The page side of the web back end: windows drawn as HTML, input queued for the program's event
// loop, and the drawing areas' pictures on canvases. The program calls in through the EM_JS
// functions of the back end; the page never calls the program: it only queues events, because
// while a handler runs the program is suspended inside it and must not be entered again.
var JuliasetPage = (() => {
  const elements = [];
  const queue = [];
  let wake = null;
  let iconUrl = null;
  // Handlers the page queues of itself (a window to place again), which are no input.
  const quiet = new Set();

  function add(element) {
    elements.push(element);
    return elements.length - 1;
  }

  // The handler with this id runs once the loop takes the event: after the current handler, in
  // the order the events came.
  function post(handler) {
    queue.push(handler);
    if (wake !== null) {
      const resume = wake;
      wake = null;
      resume();
    }
  }

  // Each handled input event is a User Timing measure, for whoever watches the page's
  // performance.
  let eventStart = 0;
  function eventStarted() {
    eventStart = performance.now();
  }
  function eventEnded(handler) {
    if (quiet.has(handler)) return;
    performance.measure('juliaset event', {start: eventStart, end: performance.now()});
  }

  // Said in the live region, politely: the program tells it once a button's click is handled.
  function announce(text) {
    const status = document.getElementById('juliaset-status');
    if (status === null) return;
    // Emptied first, so that the same words twice are said twice.
    status.textContent = '';
    setTimeout(() => (status.textContent = text), 50);
  }

  // The same handler queued once until the loop takes it.
  function postOnce(handler) {
    if (!queue.includes(handler)) post(handler);
  }

  function nextEvent() {
    if (queue.length > 0) return Promise.resolve(queue.shift());
    return new Promise((resolve) => {
      wake = () => resolve(queue.shift());
    });
  }

  // Lets the browser put the page on screen and take input, and comes back at once. A timer would
  // be held back some milliseconds once timers nest; a message is not.
  // Made on first use: an open channel would keep node running after a program's end.
  let channel = null;
  const yielded = [];
  function yieldToBrowser() {
    if (channel === null) {
      channel = new MessageChannel();
      channel.port1.onmessage = () => yielded.shift()();
    }
    return new Promise((resolve) => {
      yielded.push(resolve);
      channel.port2.postMessage(0);
    });
  }

  // A click on it leaves the keyboard focus where it was.
  function keepFocus(button) {
    button.addEventListener('mousedown', (event) => event.preventDefault());
  }

  // As on the desktop, a press on a window anywhere but on a control that takes the focus leaves
  // the focus on its control; and it comes back there if the page had taken it.
  function keepFocusIn(form) {
    form.frame.addEventListener('mousedown', (event) => {
      if (event.target.closest('.juliaset-button')) return;
      event.preventDefault();
      if (form.focus && document.activeElement !== form.focus) form.focus.focus({preventScroll: true});
    });
  }

  function desktop() {
    return document.getElementById('juliaset-desktop') || document.body;
  }

  function createForm(caption, left, top, width, height, closeHandler, placeHandler) {
    const frame = document.createElement('div');
    frame.className = 'juliaset-window';
    frame.style.left = left + 'px';
    frame.style.top = top + 'px';
    frame.hidden = true;
    const title = document.createElement('div');
    title.className = 'juliaset-title';
    const icon = document.createElement('img');
    icon.className = 'juliaset-title-icon';
    icon.alt = '';
    icon.hidden = iconUrl === null;
    if (iconUrl !== null) icon.src = iconUrl;
    const text = document.createElement('span');
    text.textContent = caption;
    const close = document.createElement('button');
    close.className = 'juliaset-close';
    close.title = 'Close';
    close.setAttribute('aria-label', 'Close');
    close.tabIndex = -1;
    close.textContent = '\u00d7';
    keepFocus(close);
    close.addEventListener('click', () => post(closeHandler));
    title.append(icon, text, close);
    const client = document.createElement('div');
    client.className = 'juliaset-client';
    client.style.width = width + 'px';
    client.style.height = height + 'px';
    frame.append(title, client);
    desktop().append(frame);
    document.title = caption;
    quiet.add(placeHandler);
    const form = {frame, client, icon, placeHandler, scale: 1};
    keepFocusIn(form);
    return add(form);
  }

  function showForm(id) {
    const form = elements[id];
    form.frame.hidden = false;
    // Not scrolled to: in a small viewport that would take the title bar out of view.
    if (form.focus) form.focus.focus({preventScroll: true});
    JuliasetLoader.up();
  }

  // The viewport, where windows are placed: its width and height in CSS pixels.
  function viewport() {
    return [document.documentElement.clientWidth, document.documentElement.clientHeight];
  }

  // A window larger than the viewport is scaled down as little as it needs to fit, but no further
  // than one device pixel to a pixel of its own: below that the page scrolls. Gives the window's
  // outer width and height as shown, whole CSS pixels.
  function outerSize(id) {
    const form = elements[id];
    const [width, height] = viewport();
    // The room the window is placed in, which the scrollbars it made may soon give back.
    form.placedIn = `${width} ${height}`;
    const [ownWidth, ownHeight] = [form.frame.offsetWidth, form.frame.offsetHeight];
    if (ownWidth === 0) return [0, 0];
    const fit = Math.min(1, width / ownWidth, height / ownHeight);
    form.scale = Math.max(fit, Math.min(1, 1 / devicePixelRatio));
    return [Math.ceil(ownWidth * form.scale), Math.ceil(ownHeight * form.scale)];
  }

  function moveForm(id, left, top) {
    const form = elements[id];
    form.frame.style.left = left + 'px';
    form.frame.style.top = top + 'px';
    form.frame.style.transform = form.scale === 1 ? '' : `scale(${form.scale})`;
    form.frame.style.setProperty('--juliaset-scale', form.scale);
    alignPictures(form);
    // Moved, the window may have taken away the scrollbars that it made before: placed again in
    // the room they leave, at once, not only when an observer happens to see them go.
    if (viewport().join(' ') !== form.placedIn) postOnce(form.placeHandler);
  }

  // A drawing area's canvas goes onto whole device pixels, its edges too: a picture pixel shown
  // across a device pixel's edge would be blended with the window. In a window at its own size
  // the browser does that itself, as for any image (at a real zoom or screen scale; DevTools'
  // emulated ratios are the exception); a transform would move the canvas off them again. In a
  // window scaled down, the layout's own place is moved (less than a device pixel) and scaled
  // (by at most a device pixel) to the nearest.
  function alignPictures(form) {
    const ratio = devicePixelRatio;
    for (const canvas of form.client.querySelectorAll('canvas')) {
      canvas.style.transform = '';
      if (form.scale === 1) continue;
      const box = canvas.getBoundingClientRect();
      if (box.width === 0) continue;  // not shown
      const [left, top] = [(box.left + scrollX) * ratio, (box.top + scrollY) * ratio];
      const [width, height] = [box.width * ratio, box.height * ratio];
      const [wantLeft, wantTop] = [Math.round(left), Math.round(top)];
      const [wantWidth, wantHeight] = [Math.round(left + width) - wantLeft, Math.round(top + height) - wantTop];
      const unit = ratio * form.scale;
      canvas.style.transform = `translate(${(wantLeft - left) / unit}px, ${(wantTop - top) / unit}px) ` +
                               `scale(${wantWidth / width}, ${wantHeight / height})`;
    }
  }

  // The viewport's size or the device pixel ratio changed (a zoom, another screen, a phone
  // turned): windows are placed again once the loop runs, their pictures aligned at once.
  function layoutChanged() {
    for (const element of elements)
      if (element && element.frame) {
        alignPictures(element);
        postOnce(element.placeHandler);
      }
  }
  function watchRatio() {
    matchMedia(`(resolution: ${devicePixelRatio}dppx)`).addEventListener('change', () => {
      layoutChanged();
      watchRatio();
    }, {once: true});
  }
  if (globalThis.document) {
    addEventListener('resize', layoutChanged);
    watchRatio();
    // The viewport also changes with no resize event: when scrollbars come or go (the page
    // overflowed while loading, or before the window was placed), the room left for it changes.
    // An empty box fixed to the viewport has its size without them.
    // Compared with the viewport each window was placed in, not with the last one seen.
    const room = document.createElement('div');
    room.style.cssText = 'position: fixed; inset: 0; visibility: hidden; pointer-events: none';
    new ResizeObserver(() => {
      const now = viewport().join(' ');
      if (elements.some((e) => e && e.placedIn !== undefined && e.placedIn !== now)) layoutChanged();
    }).observe(room);
    if (document.readyState === 'loading') addEventListener('DOMContentLoaded', () => desktop().append(room));
    else desktop().append(room);
  }

  function hideForm(id) {
    elements[id].frame.hidden = true;
  }

  function ended() {
    const note = document.createElement('div');
    note.className = 'juliaset-ended';
    note.textContent = 'juliaset has ended. Reload the page to start it again.';
    messages().append(note);
  }

  function createButton(form, caption, left, top, width, height, clickHandler) {
    const button = document.createElement('button');
    button.className = 'juliaset-button';
    button.textContent = caption;
    place(button, left, top, width, height);
    // Space and Enter on the focused button click it, as the browser does for any button; a key
    // held down clicks it once, not once for each repeat.
    button.addEventListener('click', () => post(clickHandler));
    button.addEventListener('keydown', (event) => {
      if (event.repeat && (event.key === 'Enter' || event.key === ' ')) event.preventDefault();
    });
    elements[form].client.append(button);
    return add(button);
  }

  function place(element, left, top, width, height) {
    element.style.left = left + 'px';
    element.style.top = top + 'px';
    element.style.width = width + 'px';
    element.style.height = height + 'px';
  }

  // A hidden element takes no focus: a window that is not shown yet gives it when it shows.
  function focus(id) {
    const element = elements[id];
    const form = elements.find((e) => e && e.frame && e.frame.contains(element));
    if (form) form.focus = element;
    element.focus({preventScroll: true});
  }

  function remove(id) {
    const element = elements[id];
    (element.frame || element.canvas || element).remove();
    elements[id] = null;
  }

  // A drawing area keeps a copy of its picture to repaint from, and shows it on a canvas of the
  // picture's own size, one canvas pixel to a picture pixel. At any other device pixel ratio the
  // browser scales the canvas as image-rendering: pixelated says, to the nearest pixel: at a
  // ratio of 2 every picture pixel is an exact 2 x 2 block, never a blur. (A backing store of
  // one pixel per device pixel, scaled by the page, looks the same and makes every frame of a
  // drawing cost the browser several times as much at that ratio.)
  // What it is called is the program's: emptyName until the first picture, then name.
  function createPaintBox(form, left, top, width, height, emptyName, name) {
    const canvas = document.createElement('canvas');
    canvas.className = 'juliaset-paintbox';
    canvas.width = width;
    canvas.height = height;
    canvas.setAttribute('role', 'img');
    canvas.setAttribute('aria-label', emptyName);
    place(canvas, left, top, width, height);
    elements[form].client.append(canvas);
    const box = {canvas, width, height, name, image: null};
    // A 2D context may be dropped (say, in a background tab); the picture comes back from the copy.
    canvas.addEventListener('contextrestored', () => show(box));
    return add(box);
  }

  // The program's picture, bytes red, green, blue, alpha, at pixels in the program's memory.
  function paint(id, pixels) {
    const box = elements[id];
    const length = box.width * box.height * 4;
    if (box.image === null) {
      box.image = new ImageData(box.width, box.height);
      box.canvas.setAttribute('aria-label', box.name);
    }
    box.image.data.set(HEAPU8.subarray(pixels, pixels + length));
    show(box);
  }

  function show(box) {
    if (box.image !== null) box.canvas.getContext('2d').putImageData(box.image, 0, 0);
  }

  function setIcon(png) {
    const url = iconUrl = URL.createObjectURL(new Blob([png], {type: 'image/png'}));
    let link = document.querySelector('link[rel="icon"]');
    if (link === null) {
      link = document.createElement('link');
      link.rel = 'icon';
      document.head.append(link);
    }
    link.href = url;
    for (const element of elements)
      if (element && element.icon) {
        element.icon.src = url;
        element.icon.hidden = false;
      }
  }

  function messages() {
    let box = document.getElementById('juliaset-messages');
    if (box === null) {
      box = document.createElement('div');
      box.id = 'juliaset-messages';
      (document.querySelector('main') || document.body).append(box);
    }
    return box;
  }

  // An exception that escaped a handler: the program goes on.
  function showException(text) {
    console.error('juliaset: ' + text);
    const note = document.createElement('div');
    note.className = 'juliaset-exception';
    note.setAttribute('role', 'alert');
    const message = document.createElement('span');
    message.textContent = text;
    const dismiss = document.createElement('button');
    dismiss.textContent = 'OK';
    dismiss.tabIndex = -1;
    keepFocus(dismiss);
    dismiss.addEventListener('click', () => note.remove());
    note.append(message, dismiss);
    messages().append(note);
  }

  // A fault the program cannot go on from: its message takes the place of the windows.
  function showFatalError(text) {
    console.error('juliaset: ' + text);
    JuliasetLoader.fail(text);
  }

  return {
    post, nextEvent, eventStarted, eventEnded, hasEvent: () => queue.length > 0, takeEvent: () => queue.shift(),
    yieldToBrowser, createForm, showForm, outerSize, viewport, moveForm, hideForm, ended, createButton, focus, remove,
    createPaintBox, paint, announce, setIcon, showException, showFatalError,
  };
})();
