import { defineConfig } from 'vitest/config';

// `npm run dev` forwards the API to a running `ddhost web`; DDHOST_WEB_URL names it.
const api = process.env.DDHOST_WEB_URL ?? 'http://127.0.0.1:8080';

export default defineConfig({
  esbuild: { jsx: 'automatic', jsxImportSource: 'preact' },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsDir: 'assets',
    // The page is served from ddhost's own memory: no source maps, no inlined
    // fonts or remote anything, so it works with no network at all.
    sourcemap: false,
    assetsInlineLimit: 0,
  },
  server: {
    proxy: { '/api': { target: api, changeOrigin: false } },
  },
  test: {
    environment: 'happy-dom',
    include: ['tests/unit/**/*.test.{ts,tsx}'],
  },
});
