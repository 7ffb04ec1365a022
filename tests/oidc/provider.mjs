// A small OpenID Connect provider for the single sign-on tests, on a loopback
// port. It prints "listening <port>" once it accepts connections.
// Arguments: --port N (0: any free port), --client ID, --redirect URI,
// --user NAME, --password TEXT, --refresh-expires-in SECONDS (sent beside
// the tokens, as some providers do; 0 sends nothing), --auth-cache-control
// VALUE (the "Cache-Control" of the authorization end point's answers, which
// some providers leave cacheable; default: oidc-provider's "no-store"),
// --tls-cert FILE and --tls-key FILE (PEM: https as "localhost", the issuer
// then https://localhost:<port>).
import fs from 'node:fs';
import http from 'node:http';
import https from 'node:https';
import Provider, { interactionPolicy } from 'oidc-provider';

const args = Object.fromEntries(
  process.argv.slice(2).reduce((pairs, value, index, all) => {
    if (value.startsWith('--')) pairs.push([value.slice(2), all[index + 1]]);
    return pairs;
  }, []),
);
const port = Number(args.port || 0);
const clientId = args.client || 'erp-desktop';
const redirectUri = args.redirect || 'http://127.0.0.1/oidc-callback';
const user = args.user || 'clerk';
const password = args.password || 'clerk-password';
const refreshExpiresIn = Number(args['refresh-expires-in'] || 0);
const authCacheControl = args['auth-cache-control'] || '';

const escape = (text) => String(text).replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);

function page(title, body) {
  return `<!DOCTYPE html><html><head><meta charset="utf-8"><title>${escape(title)}</title>
<style>body{font-family:sans-serif;margin:2em;background:#f4f6f8}form{background:#fff;padding:1.5em;
border:1px solid #ccd;max-width:22em}label{display:block;margin-top:.8em}input{width:100%;padding:.3em}
button{margin-top:1em;padding:.4em 1.5em}</style></head><body><h2>${escape(title)}</h2>${body}</body></html>`;
}

const tls = args['tls-cert'] && args['tls-key'];
const server = tls
  ? https.createServer({ cert: fs.readFileSync(args['tls-cert']), key: fs.readFileSync(args['tls-key']) })
  : http.createServer();
server.listen(port, '127.0.0.1', () => {
  const issuer = tls ? `https://localhost:${server.address().port}` : `http://127.0.0.1:${server.address().port}`;
  const policy = interactionPolicy.base();
  const provider = new Provider(issuer, {
    clients: [{
      client_id: clientId,
      token_endpoint_auth_method: 'none',
      application_type: 'native',
      redirect_uris: [redirectUri],
      grant_types: ['authorization_code', 'refresh_token'],
      response_types: ['code'],
    }],
    pkce: { required: () => true },
    features: { devInteractions: { enabled: false }, revocation: { enabled: true } },
    claims: { openid: ['sub'], profile: ['preferred_username', 'name'] },
    conformIdTokenClaims: false,
    interactions: { policy, url: (ctx, interaction) => `/interaction/${interaction.uid}` },
    findAccount: async (ctx, sub) => (sub === user ? {
      accountId: sub,
      claims: async () => ({ sub, preferred_username: sub, name: 'Test Clerk' }),
    } : undefined),
    // The desktop client renews its session without a consent page each time.
    issueRefreshToken: async (ctx, client) => client.grantTypeAllowed('refresh_token'),
    ttl: { AccessToken: 300, IdToken: 300, RefreshToken: 3600 },
    cookies: { keys: ['winvyx-test-cookie-key'] },
    renderError: async (ctx, out) => {
      ctx.type = 'html';
      ctx.body = page('Error', `<p id="error">${escape(out.error)}: ${escape(out.error_description || '')}</p>`);
    },
  });
  provider.proxy = false;

  if (refreshExpiresIn > 0) {
    provider.use(async (ctx, next) => {
      await next();
      if (ctx.path === '/token' && ctx.body && ctx.body.refresh_token)
        ctx.body.refresh_expires_in = refreshExpiresIn;
    });
  }

  if (authCacheControl) {
    provider.use(async (ctx, next) => {
      await next();
      if (ctx.path === '/auth' || ctx.path.startsWith('/auth/'))
        ctx.set('cache-control', authCacheControl);
    });
  }

  const callback = provider.callback();
  server.on('request', async (req, res) => {
    const url = new URL(req.url, issuer);
    const match = url.pathname.match(/^\/interaction\/([^/]+)(\/login|\/abort)?$/);
    if (!match) { callback(req, res); return; }
    try {
      const details = await provider.interactionDetails(req, res);
      // A clerk the provider knows already (its session cookie came along) is
      // not asked again when only the grant is missing: the client revoked it
      // at its last end, and the test client's consent comes with the login.
      if (!match[2] && details.prompt.name === 'consent' && details.session
          && details.session.accountId === user) {
        const grant = new provider.Grant({ accountId: user, clientId: details.params.client_id });
        grant.addOIDCScope(details.params.scope);
        const grantId = await grant.save();
        await provider.interactionFinished(req, res, { consent: { grantId } }, { mergeWithLastSubmission: true });
        return;
      }
      if (match[2] === '/abort') {
        await provider.interactionFinished(req, res, {
          error: 'access_denied', error_description: 'The user cancelled the login',
        }, { mergeWithLastSubmission: false });
        return;
      }
      if (req.method === 'POST' && match[2] === '/login') {
        const body = await new Promise((resolve) => {
          let text = '';
          req.on('data', (chunk) => { text += chunk; });
          req.on('end', () => resolve(new URLSearchParams(text)));
        });
        if (body.get('login') !== user || body.get('password') !== password) {
          res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
          res.end(loginPage(details.uid, 'Wrong user name or password.'));
          return;
        }
        // The test client is our own: its consent is given with the login.
        const grant = new provider.Grant({ accountId: user, clientId: details.params.client_id });
        grant.addOIDCScope(details.params.scope);
        const grantId = await grant.save();
        await provider.interactionFinished(req, res, {
          login: { accountId: user }, consent: { grantId },
        }, { mergeWithLastSubmission: false });
        return;
      }
      res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      res.end(loginPage(details.uid, ''));
    } catch (err) {
      res.writeHead(400, { 'Content-Type': 'text/plain; charset=utf-8' });
      res.end(String(err && err.message));
    }
  });

  function loginPage(uid, message) {
    return page('Sign in', `${message ? `<p id="message">${escape(message)}</p>` : ''}
<form id="login" method="post" action="/interaction/${escape(uid)}/login" autocomplete="off">
<label>User name<input id="login-name" name="login" autofocus></label>
<label>Password<input id="password" name="password" type="password"></label>
<button type="submit" id="submit">Sign in</button></form>
<p><a id="abort" href="/interaction/${escape(uid)}/abort">Cancel</a></p>`);
  }

  process.stdout.write(`listening ${server.address().port}\n`);
});
