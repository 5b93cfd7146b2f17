// Registers the page's service worker where a browser allows one (https, or http on this
// machine), so that the page works offline and can be installed as an app.
if (typeof window !== 'undefined' && window.isSecureContext && 'serviceWorker' in navigator &&
    location.protocol.startsWith('http')) {
  navigator.serviceWorker.register('juliaset-sw.js').catch((error) =>
    console.warn('juliaset: no offline use:', error.message));
}
